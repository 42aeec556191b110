// Helpers run in the foreground, bounded: fed and read at once, judged by
// their exit, stopped at their limits, and nothing of theirs left running.
#include "speech/helper_run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "speech/child_process.h"
#include "speech/child_tree.h"

namespace {

// By the cases below: 2 seconds in all, 1 second of standing still, and 65536 bytes of what the
// helper writes. The total has to stay above the standstill limit, or a helper standing still
// would be judged as timed out first.
constexpr HelperLimits kShortLimits = {2, 1, 1 << 16};

// The results land in the returned object, which RunHelpers gets by pointer, so the caller has to
// keep it alive for the whole run.
HelperRun ShellRun(const std::string& script, std::string input = "", HelperLimits limits = kShortLimits) {
  return HelperRun{{"sh", "-c", script}, std::move(input), limits, {}, {}, {}, 0, HelperTrouble::kNone};
}

// For kTimedOut and kTooMuchOutput the test does not compare Output and Errors, so those rows
// leave them empty.
struct RunCase {
  const char* Name;
  std::string Script;     // what the helper does
  std::string Input;      // what it is given
  HelperTrouble Trouble;  // what went wrong
  std::string Output;     // what it wrote, as kept
  std::string Errors;     // what it wrote on its errors, as kept
};

// The trickle writes every 0.5 seconds, within the 1 second of standing still, so it is the 2
// seconds in all that stop it. The bound is tried from both sides: 65536 bytes pass, 65537 do not.
// It counts what a helper writes, not what it is given: 1048576 bytes of input to a helper that
// has closed its input still end in kNone.
const RunCase kCases[] = {
    {"fed and read at once, far past a pipe's size", "cat; echo done >&2", std::string(60000, 'x'),
     HelperTrouble::kNone, std::string(60000, 'x'), "done\n"},
    {"an exit code other than 0", "echo why >&2; exit 4", "", HelperTrouble::kFailed, "", "why\n"},
    {"ended by a signal", "kill -KILL $$", "", HelperTrouble::kFailed, "", ""},
    {"stands still", "echo begun; sleep 30", "", HelperTrouble::kStoodStill, "begun\n", ""},
    {"trickles past its time", "while :; do echo .; sleep 0.5; done", "", HelperTrouble::kTimedOut, "", ""},
    {"floods its output", "yes", "", HelperTrouble::kTooMuchOutput, "", ""},
    {"floods its errors", "yes >&2", "", HelperTrouble::kTooMuchOutput, "", ""},
    {"writes exactly its bound", "cat", std::string(1 << 16, 'x'), HelperTrouble::kNone, std::string(1 << 16, 'x'),
     ""},
    {"writes a byte past its bound", "cat", std::string((1 << 16) + 1, 'x'), HelperTrouble::kTooMuchOutput, "", ""},
    {"takes none of its input", "exec 0<&-; echo ok", std::string(1 << 20, 'x'), HelperTrouble::kNone, "ok\n", ""},
    {"ignores SIGTERM while standing still", "trap '' TERM; sleep 30", "", HelperTrouble::kStoodStill, "", ""},
};

TEST(HelperRunTest, JudgesEachHelperByItsEndAndItsLimits) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    HelperRun run = ShellRun(c.Script, c.Input);
    const auto started = std::chrono::steady_clock::now();
    // True even for the helpers that fail: the return value answers for the run as a whole, which
    // a signal can interrupt, while a helper's own fate stands in Trouble.
    EXPECT_TRUE(RunHelpers({&run}));
    // Leaves slack above the 2 seconds of the limits, yet stays far below the scripts' sleep 30.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(run.Trouble, c.Trouble);
    // How much was kept when the helper was stopped depends on timing, so there is no fixed text
    // to compare.
    if (c.Trouble == HelperTrouble::kTimedOut || c.Trouble == HelperTrouble::kTooMuchOutput) continue;
    EXPECT_EQ(run.Output, c.Output);
    EXPECT_EQ(run.Errors, c.Errors);
    EXPECT_TRUE(run.End.Ended);
    EXPECT_TRUE(RunningChildren().empty());
  }
}

TEST(HelperRunTest, SeveralRunAtOnceEachWithItsOwnResults) {
  // A silent sleep 1 would touch the 1 second of standing still in kShortLimits, so these two get
  // wider limits.
  constexpr HelperLimits kRoomy = {5, 5, 1 << 16};
  HelperRun slow = ShellRun("sleep 1; echo slow", "", kRoomy), slower = ShellRun("sleep 1; echo slower", "", kRoomy);
  HelperRun fast = ShellRun("cat", "fast\n");
  HelperRun missing{{"no-such-program-of-nelvas"}, "", kShortLimits, {}, {}, {}, 0, HelperTrouble::kNone};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunHelpers({&slow, &slower, &fast, &missing}));
  // slow and slower sleep 1 second each: in turn they would need at least 2 seconds, so less than
  // 1.9 shows that they overlapped.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900)) << "one after the other";
  EXPECT_EQ(slow.Output, "slow\n");
  EXPECT_EQ(slower.Output, "slower\n");
  EXPECT_EQ(fast.Output, "fast\n");
  // A program that cannot be started is reported in its own entry; the other three still run to
  // their end.
  EXPECT_EQ(missing.Trouble, HelperTrouble::kNotStarted);
  EXPECT_EQ(missing.StartError, ENOENT);
}

// What a helper started that outlives it, or leaves its group: each writes
// its process id first, so that it can be looked for afterwards.
TEST(HelperRunTest, NothingAHelperStartedOutlivesTheRun) {
  // The sleep of the first script inherits the helper's output, so the pipe stays open although sh
  // has exited. An ignored SIGTERM is inherited through fork and exec, so in the third neither sh
  // nor its sleeps end by it.
  const char* kScripts[] = {
      "sleep 30 & echo $!",                           // forks and exits
      "setsid sleep 30 & echo $!; wait",             // leaves the session, and the helper stands still
      "trap '' TERM; setsid sleep 30 & echo $!; sleep 30",  // and ignores SIGTERM
  };
  for (const char* script : kScripts) {
    SCOPED_TRACE(script);
    HelperRun run = ShellRun(script);
    RunHelpers({&run});
    const pid_t left = static_cast<pid_t>(std::stol(run.Output));
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists, so
    // ESRCH means both ended and reaped.
    EXPECT_TRUE(kill(left, 0) != 0 && errno == ESRCH) << "process " << left << " still runs";
    EXPECT_TRUE(ChildrenOf(getpid()).empty());
  }
}

// A hang-up to our process during a run: with a handler of the caller's
// it ends the run, and the handler is then called; ignored by the caller,
// as nohup has it, it stays ignored and the run goes on.
volatile sig_atomic_t hang_ups = 0;
void CountHangUp(int) { hang_ups = hang_ups + 1; }

TEST(HelperRunTest, AStopSignalEndsTheRunUnlessTheCallerIgnoresIt) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "ignored" : "handled");
    struct sigaction action {}, previous {};
    action.sa_handler = ignored ? SIG_IGN : CountHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &previous);
    hang_ups = 0;
    // $PPID is this test process. The sleep keeps the helper alive after the signal, so that an
    // interrupted run is cut off before the echo, while an ignored signal lets it through.
    HelperRun run = ShellRun("kill -HUP $PPID; sleep 0.3; echo ok", "", {5, 5, 1 << 16});
    const bool went_on = RunHelpers({&run});
    // The disposition belongs to the whole process, so the former one is put back before the next
    // pass and the tests that follow.
    sigaction(SIGHUP, &previous, nullptr);
    EXPECT_EQ(went_on, ignored);
    EXPECT_EQ(run.Trouble, ignored ? HelperTrouble::kNone : HelperTrouble::kInterrupted);
    if (ignored) EXPECT_EQ(run.Output, "ok\n");
    EXPECT_EQ(hang_ups, ignored ? 0 : 1);
    EXPECT_TRUE(RunningChildren().empty());
  }
}

// Helpers fed while they run: each answer brings the next question, as
// spell hands aspell the words it finds.
size_t LinesIn(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(HelperRunTest, AHelperIsFedAsItAnswersUntilItsInputIsClosed) {
  constexpr size_t kQuestions = 100;
  HelperRun run = ShellRun("while read line; do echo \"$line\"; done");
  // Set before the start: Input is still empty, and only an open input tells the run that
  // questions will follow.
  run.InputOpen = true;
  size_t asked = 0;
  std::vector<HelperRun*> runs = {&run};
  EXPECT_TRUE(RunFedHelpers(runs, [&](std::vector<HelperRun*>&) {
    // A question goes out only once all earlier ones are answered: "0" at 0 lines read, "1" after
    // the first answer. The call that asks "99" raises asked to 100 and so closes the input, which
    // ends the shell's read loop.
    if (asked == LinesIn(run.Output) && asked < kQuestions) run.Input += std::to_string(asked++) + "\n";
    run.InputOpen = asked < kQuestions;
    return false;
  }));
  std::string expected;
  for (size_t i = 0; i < kQuestions; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(run.Output, expected) << "every answer was read before the end";
  EXPECT_EQ(run.Trouble, HelperTrouble::kNone);
  EXPECT_TRUE(run.Finished);
}

TEST(HelperRunTest, AHelperAddedMidwayRunsToItsEndAsTheOthers) {
  HelperRun first = ShellRun("echo ready; sleep 0.2"), added = ShellRun("sleep 0.3; cat", "late\n");
  std::vector<HelperRun*> runs = {&first};
  EXPECT_TRUE(RunFedHelpers(runs, [&](std::vector<HelperRun*>& all) {
    // The size check keeps `added` from being put in again on a later call. It sleeps 0.3 seconds
    // against the 0.2 of first, so the run has to go on after first has ended.
    if (all.size() == 1 && first.Output == "ready\n") all.push_back(&added);
    return false;
  }));
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(added.Output, "late\n");
  EXPECT_TRUE(first.Finished && added.Finished);
  EXPECT_TRUE(RunningChildren().empty());
}

TEST(HelperRunTest, AnInputLeftOpenForEverIsAHelperStandingStill) {
  HelperRun run = ShellRun("cat");
  // cat waits for input, and the callback neither adds any nor closes it, so it is the standstill
  // limit that ends the run.
  run.InputOpen = true;
  std::vector<HelperRun*> runs = {&run};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunFedHelpers(runs, [](std::vector<HelperRun*>&) { return false; }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(run.Trouble, HelperTrouble::kStoodStill);
  EXPECT_TRUE(RunningChildren().empty());
}

TEST(HelperRunTest, AHelperHasNoControllingTerminalAndASessionOfItsOwn) {
  // Without a controlling terminal /dev/tty cannot be opened, so the output starts with the
  // process id; a leading "tty" would make stol throw. A session id equal to the process id marks
  // sh as the leader of its session.
  HelperRun run = ShellRun("(: </dev/tty) 2>/dev/null && echo tty; echo $$ $(ps -o sid= -p $$)");
  RunHelpers({&run});
  const size_t blank = run.Output.find(' ');
  ASSERT_NE(blank, std::string::npos) << run.Output;
  EXPECT_EQ(std::stol(run.Output.substr(0, blank)), std::stol(run.Output.substr(blank + 1)));
}

TEST(HelperRunTest, DescribesTroubleWithTheHelpersFirstLine) {
  HelperRun run = ShellRun("printf 'bad\\033[1m thing\\nmore\\n' >&2; exit 2");
  RunHelpers({&run});
  // The escape byte is dropped, the printable "[1m" behind it stays, and the second line is left
  // out.
  EXPECT_EQ(DescribeTrouble(run, "aspell"), "aspell ended with exit code 2 (it says: bad[1m thing)");
  EXPECT_EQ(FirstLineOf("\n\nĉevalo\nx"), "ĉevalo");
  EXPECT_EQ(FirstLineOf(std::string(200, 'x')).size(), 160u);
  // ĉ takes two bytes: 159 and the first ĉ make 161 bytes, so that letter is kept whole and the
  // second one falls away.
  EXPECT_EQ(FirstLineOf(std::string(159, 'x') + "ĉĉ"), std::string(159, 'x') + "ĉ") << "no letter is cut";
}

}  // namespace
