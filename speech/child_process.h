// Helper programs run beside ours: espeak-ng for the voice, aspell for the
// spelling. This is the one file that starts and ends other processes.
//
// A child runs in a session of its own: it has no controlling terminal, so
// it can neither open /dev/tty and write over the learner's screen nor get
// the signals of keys like Ctrl-C, and its process group is its own, so
// that stopping the child stops whatever it started in turn. It starts with
// the default signal handling and an empty signal mask whatever ours are,
// and it inherits no descriptor but the three it is given: the table file
// and its lock, the terminal and every other open file stay ours.
//
// A child is ended politely first (SIGTERM) and, after a short grace, for
// good (SIGKILL), together with everything it started, also what left its
// group or outlived it (speech/child_tree.h). The programs start every
// other process through this file, so any child of ours that is not a
// helper still running is such a leftover.
#ifndef NELVAS_SPEECH_CHILD_PROCESS_H_
#define NELVAS_SPEECH_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

// A descriptor of ours that becomes the child's standard input, output or
// error; kNullStream gives it /dev/null, kSameAsOutput (for the error
// stream) whatever its standard output is.
constexpr int kNullStream = -1;
constexpr int kSameAsOutput = -2;
constexpr int kInheritedStream = -3;  // the stream of ours with the same number

// How long a child that was asked to end may take before it is killed.
constexpr int kGraceMilliseconds = 200;

struct ChildStreams {
  int Input = kNullStream;   // becomes descriptor 0
  int Output = kNullStream;  // becomes descriptor 1
  int Error = kNullStream;   // becomes descriptor 2
};

// How a child ended, once it has.
struct ChildEnd {
  bool Ended;     // false while it still runs
  bool Exited;    // it returned an exit code (and was not killed by a signal)
  int ExitCode;   // that code, when Exited
};

// Starts `command` (the program, looked up in PATH, and its arguments).
// Returns the child's process id, or -1 with `error` set to the reason
// (ENOENT when no such program is on PATH).
pid_t StartChild(const std::vector<std::string>& command, const ChildStreams& streams, int& error);

// Whether the child has ended, without waiting; an ended child is reaped
// by this call and must not be asked about again.
ChildEnd PollChild(pid_t child);
// Waits until the child ends and reaps it.
ChildEnd WaitForChild(pid_t child);
// Asks the child, its process group and every process it started to end
// (SIGTERM); it still has to be reaped.
void StopChild(pid_t child);
// Ends the child for good (SIGKILL), with every process it started; it
// still has to be reaped.
void KillChild(pid_t child);
// Ends a child that still runs: asked first, killed after
// kGraceMilliseconds, then reaped, and whatever it left behind with it.
ChildEnd EndChild(pid_t child);
// Kills and reaps every child of ours that is no helper still running:
// what helpers left behind when they ended. Costs a look at /proc.
void EndLeftovers();
// The helpers started and not yet reaped.
const std::vector<pid_t>& RunningChildren();

#endif  // NELVAS_SPEECH_CHILD_PROCESS_H_
