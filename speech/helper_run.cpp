#include "speech/helper_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSecondsVariable = "NELVAS_HELPER_SECONDS";
constexpr size_t kChunk = 65536;
// The longest poll: a helper that ended while a process it started still
// holds its output open wakes no poll where the system has no pidfd, and
// is found at the next look.
constexpr int kLongestWaitMilliseconds = 50;
constexpr int kWaitForAnEndMilliseconds = 1;  // without a pidfd, once a helper's streams are closed
constexpr size_t kLongestMessageLine = 160;
// The signals that end our process while it waits for a helper.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

volatile sig_atomic_t stop_signal = 0;  // the stop signal that arrived, 0 while none

void NoteStopSignal(int signal_number) { stop_signal = signal_number; }

// A helper while it runs: its process and our ends of its streams.
struct RunningHelper {
  HelperRun* Run;              // its command and results
  pid_t Process;               // -1 once reaped
  int ProcessEnd;              // readable once the process has ended (a pidfd), -1 where there is none
  bool MayHaveEnded;           // worth a look whether it ended: its ProcessEnd was readable, or it has none
  int ToChild;                 // our end of its input, -1 once closed
  int FromOutput;              // our end of its output, -1 once closed
  int FromErrors;              // our end of its errors, -1 once closed
  size_t Sent;                 // how much of Run->Input it has taken
  Clock::time_point Deadline;  // when it must have ended
  Clock::time_point LastMove;  // when a byte last moved
};

// The signal actions and mask of the caller, given back at the end.
struct SignalState {
  struct sigaction Previous[kStopSignalCount];  // each stop signal's action before the run
  struct sigaction PreviousPipe;                // SIGPIPE's
  sigset_t PreviousMask;                        // the mask before the run
  sigset_t WaitMask;                            // the mask while poll waits: stop signals let through
};

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// The stop signals are blocked but while poll waits, so that one arriving
// is seen there and nowhere else; one ignored by the caller stays ignored.
void WatchStopSignals(SignalState& state) {
  stop_signal = 0;
  struct sigaction note {}, ignore {};
  note.sa_handler = NoteStopSignal;
  sigemptyset(&note.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int i = 0; i < kStopSignalCount; ++i) {
    sigaction(kStopSignals[i], nullptr, &state.Previous[i]);
    if (state.Previous[i].sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &note, nullptr);
    sigaddset(&blocked, kStopSignals[i]);
  }
  // A helper that ends early must not end us with SIGPIPE: the write fails instead.
  sigaction(SIGPIPE, &ignore, &state.PreviousPipe);
  pthread_sigmask(SIG_BLOCK, &blocked, &state.PreviousMask);
  state.WaitMask = state.PreviousMask;
  for (int i = 0; i < kStopSignalCount; ++i) sigdelset(&state.WaitMask, kStopSignals[i]);
}

// Gives the caller's actions back, then lets a stop signal that came do
// what it would have done without us.
void RestoreSignals(const SignalState& state) {
  for (int i = 0; i < kStopSignalCount; ++i) sigaction(kStopSignals[i], &state.Previous[i], nullptr);
  sigaction(SIGPIPE, &state.PreviousPipe, nullptr);
  if (stop_signal != 0) raise(stop_signal);
  pthread_sigmask(SIG_SETMASK, &state.PreviousMask, nullptr);
}

bool MakePipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

// A descriptor that poll sees readable once `process` has ended, so that
// the end of a helper wakes the wait as its output does; -1 where the
// system has none.
int ProcessEndOf(pid_t process) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
#else
  (void)process;
  return -1;
#endif
}

void SetNonBlocking(int descriptor) { fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK); }

// Starts the helper with its three streams on new pipes; false, with
// StartError set, when it cannot be.
bool StartHelper(RunningHelper& helper) {
  HelperRun& run = *helper.Run;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
    run.StartError = errno;
    for (int end : {in[0], in[1], out[0], out[1], err[0], err[1]}) CloseDescriptor(end);
    return false;
  }
  helper.Process = StartChild(run.Command, ChildStreams{in[0], out[1], err[1]}, run.StartError);
  for (int end : {in[0], out[1], err[1]}) CloseDescriptor(end);
  helper.ToChild = in[1];
  helper.FromOutput = out[0];
  helper.FromErrors = err[0];
  if (helper.Process < 0) {
    CloseDescriptor(helper.ToChild);
    CloseDescriptor(helper.FromOutput);
    CloseDescriptor(helper.FromErrors);
    return false;
  }
  for (int end : {helper.ToChild, helper.FromOutput, helper.FromErrors}) SetNonBlocking(end);
  helper.ProcessEnd = ProcessEndOf(helper.Process);
  if (run.Input.empty() && !run.InputOpen) CloseDescriptor(helper.ToChild);
  const Clock::time_point now = Clock::now();
  helper.Deadline = now + std::chrono::seconds(run.Limits.Seconds);
  helper.LastMove = now;
  return true;
}

bool Running(const RunningHelper& helper) {
  return helper.Process >= 0 || helper.FromOutput >= 0 || helper.FromErrors >= 0;
}

// Ends a helper before its time, with `trouble` as the reason.
void EndEarly(RunningHelper& helper, HelperTrouble trouble) {
  CloseDescriptor(helper.ToChild);
  CloseDescriptor(helper.FromOutput);
  CloseDescriptor(helper.FromErrors);
  if (helper.Process >= 0) helper.Run->End = EndChild(helper.Process);
  helper.Process = -1;
  CloseDescriptor(helper.ProcessEnd);
  if (helper.Run->Trouble == HelperTrouble::kNone) helper.Run->Trouble = trouble;
}

void SendMore(RunningHelper& helper) {
  const std::string& input = helper.Run->Input;
  const size_t left = std::min(input.size() - helper.Sent, kChunk);
  const ssize_t sent = write(helper.ToChild, input.data() + helper.Sent, left);
  if (sent > 0) {
    helper.Sent += static_cast<size_t>(sent);
    helper.LastMove = Clock::now();
  }
  // A helper that closed its input takes no more; what it answered still counts.
  const bool gone = sent < 0 && errno != EINTR && errno != EAGAIN;
  if (gone || (helper.Sent == input.size() && !helper.Run->InputOpen)) CloseDescriptor(helper.ToChild);
}

// After the caller's turn: a helper whose input is complete, and taken,
// has it closed.
void CloseTakenInput(RunningHelper& helper) {
  if (helper.Sent == helper.Run->Input.size() && !helper.Run->InputOpen) CloseDescriptor(helper.ToChild);
}

// Reads what the stream `from` holds into `kept`; the helper is ended
// when it wrote more than its bound.
void ReceiveMore(RunningHelper& helper, int& from, std::string& kept) {
  char buffer[kChunk];
  const ssize_t got = read(from, buffer, sizeof buffer);
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
    CloseDescriptor(from);
    return;
  }
  if (got < 0) return;
  helper.LastMove = Clock::now();
  if (kept.size() + static_cast<size_t>(got) > helper.Run->Limits.MostOutputBytes) {
    EndEarly(helper, HelperTrouble::kTooMuchOutput);
    return;
  }
  kept.append(buffer, static_cast<size_t>(got));
}

// Reaps a helper that has ended. Whatever it started and left running is
// ended with it: so also its hold on the output pipes, which then close.
void ReapIfEnded(RunningHelper& helper) {
  if (helper.Process < 0 || !(helper.MayHaveEnded || helper.ProcessEnd < 0)) return;
  const ChildEnd end = PollChild(helper.Process);
  if (!end.Ended) return;
  helper.Run->End = end;
  helper.Process = -1;
  CloseDescriptor(helper.ProcessEnd);
  EndLeftovers();
  if (!end.Exited || end.ExitCode != 0) helper.Run->Trouble = HelperTrouble::kFailed;
}

void EndOverdue(RunningHelper& helper, Clock::time_point now) {
  if (!Running(helper)) return;
  const auto quiet = std::chrono::seconds(helper.Run->Limits.QuietSeconds);
  if (now >= helper.Deadline) {
    EndEarly(helper, HelperTrouble::kTimedOut);
  } else if (now >= helper.LastMove + quiet) {
    EndEarly(helper, HelperTrouble::kStoodStill);
  }
}

int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::min<long long>(left + 1, kLongestWaitMilliseconds));
}

// The waits of one round, and whose each is (owners[i] with ends[i]).
struct RoundWaits {
  std::vector<pollfd> Waits;          // for poll
  std::vector<RunningHelper*> Owners;  // the helper of each wait
  int Timeout = kLongestWaitMilliseconds;  // until the first deadline
};

RoundWaits WaitsOf(std::vector<RunningHelper>& helpers, Clock::time_point now) {
  RoundWaits round;
  for (RunningHelper& helper : helpers) {
    if (!Running(helper)) continue;
    const auto quiet = helper.LastMove + std::chrono::seconds(helper.Run->Limits.QuietSeconds);
    round.Timeout = std::min(round.Timeout, MillisecondsUntil(std::min(helper.Deadline, quiet), now));
    const bool has_more_input = helper.Sent < helper.Run->Input.size();
    for (int end : {helper.ToChild, helper.FromOutput, helper.FromErrors, helper.ProcessEnd}) {
      if (end < 0 || (end == helper.ToChild && !has_more_input)) continue;
      round.Waits.push_back({end, static_cast<short>(end == helper.ToChild ? POLLOUT : POLLIN), 0});
      round.Owners.push_back(&helper);
    }
    const bool streams_closed = helper.ToChild < 0 && helper.FromOutput < 0 && helper.FromErrors < 0;
    if (streams_closed && helper.ProcessEnd < 0) round.Timeout = std::min(round.Timeout, kWaitForAnEndMilliseconds);
  }
  return round;
}

// Moves the bytes of the streams that are ready. A helper ended by an
// earlier one's bound in this round has its ends closed already.
void MoveReadyBytes(RoundWaits& round) {
  for (size_t i = 0; i < round.Waits.size(); ++i) {
    if (round.Waits[i].revents == 0) continue;
    RunningHelper& helper = *round.Owners[i];
    const int end = round.Waits[i].fd;
    if (end == helper.ToChild) {
      SendMore(helper);
    } else if (end == helper.FromOutput) {
      ReceiveMore(helper, helper.FromOutput, helper.Run->Output);
    } else if (end == helper.FromErrors) {
      ReceiveMore(helper, helper.FromErrors, helper.Run->Errors);
    } else if (end == helper.ProcessEnd) {
      helper.MayHaveEnded = true;
    }
  }
}

// One round: waits until a stream is ready or a deadline comes (only
// looks when `look_only`), and acts. False when a stop signal came.
bool RunRound(std::vector<RunningHelper>& helpers, const SignalState& signals, bool look_only) {
  RoundWaits round = WaitsOf(helpers, Clock::now());
  const int wait = look_only ? 0 : round.Timeout;
  const timespec timeout{wait / 1000, (wait % 1000) * 1000000L};
  if (ppoll(round.Waits.data(), round.Waits.size(), &timeout, &signals.WaitMask) > 0) MoveReadyBytes(round);
  const Clock::time_point now = Clock::now();
  for (RunningHelper& helper : helpers) {
    ReapIfEnded(helper);
    EndOverdue(helper, now);
    helper.Run->Finished = !Running(helper);
  }
  return stop_signal == 0;
}

bool AnyRunning(const std::vector<RunningHelper>& helpers) {
  for (const RunningHelper& helper : helpers) {
    if (Running(helper)) return true;
  }
  return false;
}

RunningHelper Prepared(HelperRun* run) {
  run->Output.clear();
  run->Errors.clear();
  run->End = ChildEnd{false, false, 0};
  run->StartError = 0;
  run->Trouble = HelperTrouble::kNone;
  run->Finished = false;
  return RunningHelper{run, -1, -1, false, -1, -1, -1, 0, {}, {}};
}

// Starts the runs that have no helper yet: those added since the last look.
void StartAdded(const std::vector<HelperRun*>& runs, std::vector<RunningHelper>& helpers) {
  while (helpers.size() < runs.size()) {
    helpers.push_back(Prepared(runs[helpers.size()]));
    RunningHelper& helper = helpers.back();
    if (!StartHelper(helper)) {
      helper.Run->Trouble = HelperTrouble::kNotStarted;
      helper.Run->Finished = true;
    }
  }
}

std::string Seconds(int seconds) { return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"); }

}  // namespace

HelperLimits LimitsOfHelper(int seconds, int quiet_seconds, size_t most_output_bytes) {
  HelperLimits limits{seconds, quiet_seconds, most_output_bytes};
  const char* given = std::getenv(kSecondsVariable);
  if (given == nullptr || *given == '\0') return limits;
  char* end = nullptr;
  const long value = std::strtol(given, &end, 10);
  if (*end != '\0' || value < 1 || value > 86400) return limits;
  limits.Seconds = limits.QuietSeconds = static_cast<int>(value);
  return limits;
}

bool RunFedHelpers(std::vector<HelperRun*>& runs, const HelperFeeder& feed) {
  SignalState signals{};
  WatchStopSignals(signals);
  std::vector<RunningHelper> helpers;
  StartAdded(runs, helpers);
  for (;;) {
    const bool busy = feed(runs);
    StartAdded(runs, helpers);
    for (RunningHelper& helper : helpers) CloseTakenInput(helper);
    if (!busy && !AnyRunning(helpers)) break;
    if (!RunRound(helpers, signals, busy)) break;
  }
  for (RunningHelper& helper : helpers) {
    if (Running(helper)) EndEarly(helper, HelperTrouble::kInterrupted);
    helper.Run->Finished = true;
  }
  const bool interrupted = stop_signal != 0;
  RestoreSignals(signals);
  return !interrupted;
}

bool RunHelpers(const std::vector<HelperRun*>& runs) {
  std::vector<HelperRun*> fixed = runs;
  return RunFedHelpers(fixed, [](std::vector<HelperRun*>&) { return false; });
}

std::string DescribeTrouble(const HelperRun& run, const std::string& program) {
  switch (run.Trouble) {
    case HelperTrouble::kNone:
      return "";
    case HelperTrouble::kNotStarted:
      return program + " could not be started: " + std::strerror(run.StartError);
    case HelperTrouble::kFailed: {
      const std::string said = FirstLineOf(run.Errors);
      return program + (run.End.Exited ? " ended with exit code " + std::to_string(run.End.ExitCode)
                                       : std::string(" was ended by a signal")) +
             (said.empty() ? "" : " (it says: " + said + ")");
    }
    case HelperTrouble::kTimedOut:
      return program + " did not end within " + Seconds(run.Limits.Seconds) + " and was stopped";
    case HelperTrouble::kStoodStill:
      return program + " did nothing for " + Seconds(run.Limits.QuietSeconds) + " and was stopped";
    case HelperTrouble::kTooMuchOutput:
      return program + " wrote more than " + std::to_string(run.Limits.MostOutputBytes) +
             " bytes, far more than it should, and was stopped";
    case HelperTrouble::kInterrupted:
      return program + " was stopped with our process";
  }
  return "";
}

std::string FirstLineOf(const std::string& said) {
  std::string line;
  for (char c : said) {
    if (c == '\n' && !line.empty()) break;
    const bool continues_a_letter = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (line.size() >= kLongestMessageLine && !continues_a_letter) break;
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) line += c;
  }
  return line;
}
