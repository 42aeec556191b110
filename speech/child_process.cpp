#include "speech/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "speech/child_tree.h"

extern char** environ;

namespace {

constexpr int kFirstUnsharedDescriptor = 3;
constexpr int kPollMilliseconds = 5;  // between two looks at a child asked to end
// Rounds of ending leftovers: each kills a generation that the one before
// handed on to us.
constexpr int kLeftoverRounds = 64;

std::vector<pid_t> running_children;  // started, not yet reaped

void Forget(pid_t child) {
  running_children.erase(std::remove(running_children.begin(), running_children.end(), child),
                         running_children.end());
}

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

// A session of its own where the system offers it (a process group of its
// own elsewhere), default handling of every signal, nothing blocked.
void SetFreshStart(posix_spawnattr_t& attributes) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
#if defined(POSIX_SPAWN_SETSID)
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
#else
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
#endif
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
  if (reaped == 0) return ChildEnd{false, false, 0};
  Forget(child);
  if (reaped < 0) return ChildEnd{true, false, 0};  // not ours to wait for any more
  return EndOf(status);
}

// Whether the child has ended, leaving it unreaped: its process id stays
// its own, so that what it started can still be found through it.
bool HasEnded(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == child;
}

// Where `name` is found on PATH, as posix_spawnp would look for it; the
// last one found is kept, so that a run of helpers of one program does not
// try every folder before it again and again. A name with a slash, or one
// not found, stays as it is (and fails to start with ENOENT).
std::string ProgramPath(const std::string& name) {
  static std::string last_name, last_path, last_search;
  const char* search = std::getenv("PATH");
  const std::string folders = search != nullptr ? search : "/usr/local/bin:/bin:/usr/bin";
  if (name == last_name && folders == last_search) return last_path;
  std::string found = name;
  if (name.find('/') == std::string::npos) {
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string folder = end > start ? folders.substr(start, end - start) : ".";
      const std::string candidate = folder + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) {
        found = candidate;
        break;
      }
      start = end + 1;
    }
  }
  last_name = name;
  last_search = folders;
  last_path = found;
  return found;
}

bool IsRunningChild(pid_t process) {
  return std::find(running_children.begin(), running_children.end(), process) != running_children.end();
}

// The children of ours that no helper is: what ended helpers left.
std::vector<pid_t> Leftovers() {
  std::vector<pid_t> leftovers;
  for (pid_t child : ChildrenOf(getpid())) {
    if (!IsRunningChild(child)) leftovers.push_back(child);
  }
  return leftovers;
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& command, const ChildStreams& streams, int& error) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  AddStream(actions, 0, streams.Input);
  AddStream(actions, 1, streams.Output);
  AddStream(actions, 2, streams.Error);
  CloseTheRest(actions);
  SetFreshStart(attributes);
  AdoptOrphans();
  pid_t child = -1;
  const std::string program = ProgramPath(command[0]);
  error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  running_children.push_back(child);
  return child;
}

ChildEnd PollChild(pid_t child) { return Reap(child, WNOHANG); }

ChildEnd WaitForChild(pid_t child) { return Reap(child, 0); }

void StopChild(pid_t child) {
  SignalTree(child, SIGTERM);
  SignalTree(child, SIGCONT);  // a stopped process gets SIGTERM only once it goes on
}

void KillChild(pid_t child) { SignalTree(child, SIGKILL); }

ChildEnd EndChild(pid_t child) {
  StopChild(child);
  for (int waited = 0; waited < kGraceMilliseconds && !HasEnded(child); waited += kPollMilliseconds) {
    poll(nullptr, 0, kPollMilliseconds);
  }
  if (!HasEnded(child)) KillChild(child);
  const ChildEnd end = WaitForChild(child);
  EndLeftovers();
  return end;
}

void EndLeftovers() {
  for (int round = 0; round < kLeftoverRounds; ++round) {
    const std::vector<pid_t> leftovers = Leftovers();
    if (leftovers.empty()) return;
    for (pid_t leftover : leftovers) {
      SignalTree(leftover, SIGKILL);
      int status = 0;
      while (waitpid(leftover, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

const std::vector<pid_t>& RunningChildren() { return running_children; }
