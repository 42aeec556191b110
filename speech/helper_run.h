// A helper program run in the foreground, bounded: nelvas-table's say
// (espeak-ng) and spell (aspell) wait for it, so it gets a time limit, a
// time limit without a byte moved, and a bound on what is read from it;
// its exit status is judged, and it ends, killed if it must be, before the
// call returns, also when our process is stopped by SIGINT, SIGTERM, SIGHUP
// or SIGQUIT meanwhile (Ctrl-C, `timeout`): then the helpers end first and
// the signal does what it would have done.
//
// Several helpers run at once, through one poll loop: each is fed its
// input while its answers are read, so that neither side waits for the
// other with a full pipe.
#ifndef NELVAS_SPEECH_HELPER_RUN_H_
#define NELVAS_SPEECH_HELPER_RUN_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "speech/child_process.h"

// The most a helper may take.
struct HelperLimits {
  int Seconds;             // from its start to its end
  int QuietSeconds;        // without a byte read from it or taken by it
  size_t MostOutputBytes;  // of its standard output, and again of its errors
};

// What went wrong with a helper, kNone when nothing did.
enum class HelperTrouble {
  kNone,           // it ran and exited with 0
  kNotStarted,     // it could not be started: StartError says why
  kFailed,         // it exited with another code, or a signal ended it
  kTimedOut,       // it ran past its time limit and was ended
  kStoodStill,     // it moved no byte for its quiet time and was ended
  kTooMuchOutput,  // it wrote more than its bound and was ended
  kInterrupted,    // a signal to our process ended the run
};

struct HelperRun {
  std::vector<std::string> Command;  // the program, looked up in PATH, and its arguments
  std::string Input;                 // its standard input, closed once it has taken all
  HelperLimits Limits;               // the most it may take
  std::string Output;                // what it wrote on its standard output
  std::string Errors;                // what it wrote on its standard error
  ChildEnd End;                      // how it ended
  int StartError;                    // errno of a failed start (ENOENT: not on PATH), else 0
  HelperTrouble Trouble;             // what went wrong, if anything
  bool InputOpen = false;            // more input may still come: it stays open when all of Input is taken
  bool Finished = false;             // it has ended and all it wrote has been read
};

// The limits of a helper, `seconds` to run unless the environment gives
// another time in NELVAS_HELPER_SECONDS (for a slow machine, or a test):
// that time then bounds each run and each quiet spell alike.
HelperLimits LimitsOfHelper(int seconds, int quiet_seconds, size_t most_output_bytes);

// Runs every helper at once until each has ended; each gets its own
// results. Returns false when a signal to our process ended the run and
// its action did not end the process (a handler of the caller's took it).
bool RunHelpers(const std::vector<HelperRun*>& runs);

// What the caller of RunFedHelpers does between two rounds, once the
// bytes that were ready have moved: it reads what the helpers have written
// so far, appends to the Input of those whose InputOpen is set (raising
// their MostOutputBytes to match, if it must), clears InputOpen once a
// helper is to get no more, and may add helpers to `runs`, which then
// start. It returns true while it has work of its own to do, so that the
// next round only looks and does not wait.
using HelperFeeder = std::function<bool(std::vector<HelperRun*>& runs)>;

// Runs the helpers as RunHelpers does, and those that `feed` adds, and
// gives `feed` its turn after every round (and before the first), until
// no helper runs and `feed` has added none. A helper waiting for more
// input moves no byte: its quiet time runs meanwhile.
bool RunFedHelpers(std::vector<HelperRun*>& runs, const HelperFeeder& feed);

// The reason of a run's trouble for a message: "espeak-ng did not end
// within 10 seconds"; empty for kNone. `program` names it.
std::string DescribeTrouble(const HelperRun& run, const std::string& program);
// The first line of `said` (a helper's errors), without control bytes and
// cut to a length that fits a message.
std::string FirstLineOf(const std::string& said);

#endif  // NELVAS_SPEECH_HELPER_RUN_H_
