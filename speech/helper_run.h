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
};

// The limits of a helper, `seconds` to run unless the environment gives
// another time in NELVAS_HELPER_SECONDS (for a slow machine, or a test):
// that time then bounds each run and each quiet spell alike.
HelperLimits LimitsOfHelper(int seconds, int quiet_seconds, size_t most_output_bytes);

// Runs every helper at once until each has ended; each gets its own
// results. Returns false when a signal to our process ended the run and
// its action did not end the process (a handler of the caller's took it).
bool RunHelpers(const std::vector<HelperRun*>& runs);

// The reason of a run's trouble for a message: "espeak-ng did not end
// within 10 seconds"; empty for kNone. `program` names it.
std::string DescribeTrouble(const HelperRun& run, const std::string& program);
// The first line of `said` (a helper's errors), without control bytes and
// cut to a length that fits a message.
std::string FirstLineOf(const std::string& said);

#endif  // NELVAS_SPEECH_HELPER_RUN_H_
