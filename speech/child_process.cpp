/*
 * Starts programs with posix_spawnp and tells how they ended. StartChild gathers file actions for
 * the streams and attributes for the group and signals, then returns without waiting for the
 * child's end. PollChild and WaitForChild share Reap and differ only in whether waitpid may block.
 */
#include "speech/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {

constexpr int kFirstUnsharedDescriptor = 3;

// Points the child's descriptor `number` at what `given` names.
void AddStream(posix_spawn_file_actions_t& actions, int number, int given) {
  if (given == kInheritedStream) return;
  if (given == kNullStream) {
    posix_spawn_file_actions_addopen(&actions, number, "/dev/null", O_RDWR, 0);
  } else if (given == kSameAsOutput) {
    // Copies descriptor 1 as it stands at this step, so the output stream must be added before the
    // error stream.
    posix_spawn_file_actions_adddup2(&actions, 1, number);
  } else {
    posix_spawn_file_actions_adddup2(&actions, given, number);
  }
}

// Every descriptor above the three streams is closed in the child. Ours are
// opened close-on-exec already; this also covers one opened by a library.
void CloseTheRest(posix_spawn_file_actions_t& actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, kFirstUnsharedDescriptor);
#else
  (void)actions;
#endif
}

// A group of its own, default handling of every signal, nothing blocked.
void SetFreshStart(posix_spawnattr_t& attributes) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

ChildEnd EndOf(int status) {
  // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal gets code 0
  // with Exited false.
  if (WIFEXITED(status)) return ChildEnd{true, true, WEXITSTATUS(status)};
  return ChildEnd{true, false, 0};
}

ChildEnd Reap(pid_t child, int options) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(child, &status, options);
  } while (reaped < 0 && errno == EINTR);
  // With WNOHANG, waitpid gives 0 while the child still runs.
  if (reaped == 0) return ChildEnd{false, false, 0};
  // Reported as ended, so that a caller polling this id does not keep it for ever.
  if (reaped < 0) return ChildEnd{true, false, 0};  // not ours to wait for any more
  return EndOf(status);
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& command, const ChildStreams& streams, int& error) {
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which outlive the call; the list must end
  // with a null pointer.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  AddStream(actions, 0, streams.Input);
  AddStream(actions, 1, streams.Output);
  AddStream(actions, 2, streams.Error);
  // Comes after the streams: actions run in order, and a given descriptor of 3 or more must still
  // be open when it is copied.
  CloseTheRest(actions);
  SetFreshStart(attributes);
  pid_t child = -1;
  // posix_spawnp returns the error number itself and does not report through errno.
  error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

ChildEnd PollChild(pid_t child) { return Reap(child, WNOHANG); }

ChildEnd WaitForChild(pid_t child) { return Reap(child, 0); }

// The group's id equals the child's, because SetFreshStart asks for process group 0, meaning a new
// one named after the child.
void StopChild(pid_t child) { killpg(child, SIGTERM); }
