// Helper programs started beside ours: their streams, their exit, their
// stop, and what of ours they do not get.
#include "speech/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Everything the child wrote to `out` until it closed.
std::string ReadAll(int out) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(out);
  return text;
}

// How many processes of `group` still run. A member that has ended but
// is not yet reaped by whoever inherited it (a zombie) does not count:
// the signal ended it, its parent's bookkeeping is not ours.
int RunningMembersOf(pid_t group) {
  int running = 0;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return 0;
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...: comm may hold blanks, so read after the last ')'.
    const size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    char state = 0;
    int parent = 0, member_group = 0;
    if (sscanf(line.c_str() + after_name + 1, " %c %d %d", &state, &parent, &member_group) != 3) continue;
    if (member_group == group && state != 'Z' && state != 'X') ++running;
  }
  closedir(processes);
  return running;
}

// Waits, at most a few seconds, until nothing of `group` runs: a signal
// sent to a group is delivered to each member in its own time.
int RunningMembersAfterAWhile(pid_t group) {
  for (int tries = 0; tries < 500; ++tries) {
    if (RunningMembersOf(group) == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return RunningMembersOf(group);
}

// Runs `script` with sh, its output (and errors, when `errors_too`) on a pipe.
std::string OutputOf(const std::string& script, ChildEnd& end, bool errors_too = false) {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  int error = 0;
  const pid_t child =
      StartChild({"sh", "-c", script}, ChildStreams{kNullStream, ends[1], errors_too ? kSameAsOutput : kNullStream}, error);
  close(ends[1]);
  EXPECT_GT(child, 0) << error;
  const std::string text = ReadAll(ends[0]);
  end = WaitForChild(child);
  return text;
}

TEST(ChildProcessTest, GivesTheChildItsStreamsAndTellsItsExitCode) {
  ChildEnd end{};
  EXPECT_EQ(OutputOf("echo out; echo err >&2; exit 7", end), "out\n");
  EXPECT_TRUE(end.Ended && end.Exited);
  EXPECT_EQ(end.ExitCode, 7);
  EXPECT_EQ(OutputOf("echo out; echo err >&2", end, true), "out\nerr\n");
  EXPECT_EQ(OutputOf("cat", end), "") << "its input is /dev/null";
}

TEST(ChildProcessTest, TheChildGetsNoneOfOurDescriptors) {
  // One opened without close-on-exec, as a library might.
  const int ours = open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 3);
  ChildEnd end{};
  EXPECT_EQ(OutputOf("ls /proc/self/fd | sort -n | tr '\\n' ' '", end), "0 1 2 3 ") << "3 is ls's own listing";
  close(ours);
}

TEST(ChildProcessTest, TheChildRunsInAGroupOfItsOwnWithDefaultSignals) {
  // Ours ignores SIGINT and blocks SIGTERM; the child must do neither.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &old_mask);
  ChildEnd end{};
  const std::string said = OutputOf("echo $$ $(ps -o pgid= -p $$) $(grep -E '^Sig(Ign|Blk)' /proc/self/status | cut -f2)", end);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGINT, &previous, nullptr);
  char pid[32], group[32], ignored[32], blocked[32];
  ASSERT_EQ(sscanf(said.c_str(), "%31s %31s %31s %31s", pid, group, blocked, ignored), 4) << said;
  EXPECT_STREQ(pid, group);
  // Signals 1 to 31; the C library keeps two real-time ones of its own.
  constexpr unsigned long long kStandardSignals = 0x7fffffffULL;
  EXPECT_EQ(std::stoull(blocked, nullptr, 16) & kStandardSignals, 0u) << blocked;
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & kStandardSignals, 0u) << ignored;
}

TEST(ChildProcessTest, AProgramNotOnThePathIsNotStarted) {
  int error = 0;
  EXPECT_EQ(StartChild({"no-such-program-of-nelvas"}, ChildStreams{}, error), -1);
  EXPECT_EQ(error, ENOENT);
}

TEST(ChildProcessTest, PollingDoesNotWaitAndStoppingEndsTheWholeGroup) {
  int error = 0;
  // sleep runs as a child of sh: stopping the group ends it too.
  const pid_t child = StartChild({"sh", "-c", "sleep 30; exit 0"}, ChildStreams{}, error);
  ASSERT_GT(child, 0);
  EXPECT_FALSE(PollChild(child).Ended);
  StopChild(child);
  const ChildEnd end = WaitForChild(child);
  EXPECT_TRUE(end.Ended);
  EXPECT_FALSE(end.Exited) << "ended by the signal";
  EXPECT_EQ(RunningMembersAfterAWhile(child), 0) << "nothing of the group runs on";
}

}  // namespace
