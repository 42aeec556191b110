// The terminal backend: raw mode, the alternate screen, signals, reading
// the keyboard and presenting the screen. The one file of the program that
// speaks termios.
//
// The program is single-threaded and waits only in FetchKeys, so the whole
// backend lives there: it presents the screen in one write, then sleeps in
// poll() on the keyboard and on a pipe that the signal handlers write to
// (so a signal that arrives just before the sleep still wakes it).
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/screen.h"
#include "console/key_decoder.h"
#include "console/small_window_notice.h"
#include "console/terminal_output.h"

TerminalWriter TerminalWrite = ::write;

namespace {

// Alternate screen on, automatic wrap off (a cell drawn in the last column
// must never scroll the terminal).
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l";
// Colours reset, wrap on, cursor shown, alternate screen off.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr size_t kReadChunk = 512;
// The byte a terminal in raw mode sends for Ctrl-Z.
constexpr char kSuspendByte = 0x1a;
// FetchKeys(false) reads at most this many chunks, so a flood of input
// cannot keep the program from its work.
constexpr int kMostChunksWithoutWait = 16;

struct Terminal {
  bool Open;                 // between OpenTerminal and CloseTerminal
  int Input;                 // the keyboard's descriptor
  int Output;                // the screen's descriptor
  termios Saved;             // the settings to give back
  termios Raw;               // the settings while open
  ShownScreen Shown;         // what the terminal shows
  KeyDecoder Decoder;        // bytes of a key still arriving
  timespec PendingSince;     // when the decoder's pending bytes came
  bool InputOver;            // no key will come any more
  bool OutputLost;           // a write failed for good (the terminal hung up)
  bool TooSmall;             // the terminal has fewer than 80 x 25 cells
  bool NoticeShown;          // the notice asking for a larger window is up
  bool GrowAsked;            // the terminal was asked once to grow to 80 x 25
  int Columns;               // the terminal's size when known, else 0
  int Rows;
  std::string Unsent;        // bytes that go with the next write
  KeyFetcher PreviousFetcher;  // the key source before opening
  ScreenPresenter PreviousPresenter;  // the presenter before opening
};

Terminal term;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t stop_signal = 0;   // INT, TERM or HUP arrived
volatile sig_atomic_t size_changed = 0;  // SIGWINCH, or back from a stop

// The signals the backend handles, with what they did before.
constexpr int kHandledSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,
                                   SIGBUS,  SIGFPE,  SIGILL,  SIGWINCH, SIGTSTP, SIGPIPE};
constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
struct sigaction previous_actions[kHandledCount];

void IgnoreResult(ssize_t) {}

// ---- Signals: only async-signal-safe calls below this line. ----

void RestoreFromHandler() {
  IgnoreResult(write(term.Output, kLeaveSequence, sizeof kLeaveSequence - 1));
  tcsetattr(term.Input, TCSANOW, &term.Saved);
}

void WakeUp() {
  const int saved_errno = errno;
  IgnoreResult(write(wake_pipe[1], "!", 1));
  errno = saved_errno;
}

// The first INT, TERM or HUP ends the input, so the program winds up in
// its orderly way; a second one means the learner will not wait for that.
void OnStopSignal(int signal_number) {
  if (stop_signal != 0) {
    RestoreFromHandler();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  stop_signal = signal_number;
  WakeUp();
}

// QUIT and crashes: give the terminal back, then die of the same signal
// (the handler was reset on entry).
void OnFatalSignal(int signal_number) {
  RestoreFromHandler();
  raise(signal_number);
}

void OnResize(int) {
  size_changed = 1;
  WakeUp();
}

void InstallSuspendHandler();

// A stop, from outside (kill -TSTP) or by Ctrl-Z, which the input raises
// (raw mode sends no signal for it): give the terminal back while stopped
// and take it again on continuing.
void OnSuspend(int) {
  const int saved_errno = errno;
  RestoreFromHandler();
  signal(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  InstallSuspendHandler();
  tcsetattr(term.Input, TCSANOW, &term.Raw);
  IgnoreResult(write(term.Output, kEnterSequence, sizeof kEnterSequence - 1));
  size_changed = 1;  // the screen is drawn anew
  WakeUp();
  errno = saved_errno;
}

// ---- Setting up and giving back. ----

void SetHandler(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, previous);
}

void InstallSuspendHandler() { SetHandler(SIGTSTP, OnSuspend, 0, nullptr); }

void InstallHandlers() {
  for (int i = 0; i < kHandledCount; ++i) {
    const int s = kHandledSignals[i];
    struct sigaction* previous = &previous_actions[i];
    if (s == SIGINT || s == SIGTERM || s == SIGHUP) {
      SetHandler(s, OnStopSignal, 0, previous);  // no SA_RESTART: poll() must return
    } else if (s == SIGWINCH) {
      SetHandler(s, OnResize, SA_RESTART, previous);
    } else if (s == SIGTSTP) {
      SetHandler(s, OnSuspend, SA_RESTART, previous);
    } else if (s == SIGPIPE) {
      SetHandler(s, SIG_IGN, 0, previous);  // a failed write reports EPIPE instead
    } else {
      SetHandler(s, OnFatalSignal, SA_RESETHAND | SA_NODEFER, previous);
    }
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kHandledCount; ++i) sigaction(kHandledSignals[i], &previous_actions[i], nullptr);
}

termios RawSettings(termios settings) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_oflag &= ~OPOST;
  // Without ISIG, Ctrl-C arrives as a byte and ends the input in order.
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool OpenWakePipe() {
  if (pipe(wake_pipe) != 0) return false;
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void CloseWakePipe() {
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void DrainWakePipe() {
  char sink[64];
  while (read(wake_pipe[0], sink, sizeof sink) > 0) {
  }
}

void CheckSize() {
  winsize size{};
  const bool known = ioctl(term.Output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  term.Columns = known ? size.ws_col : 0;
  term.Rows = known ? size.ws_row : 0;
  // A terminal that does not tell its size is taken to be large enough.
  term.TooSmall = known && (size.ws_col < kScreenColumns || size.ws_row < kScreenRows);
  term.NoticeShown = false;
}

// ---- Output. ----

// Sends all of `bytes`: one write, unless the terminal takes them in parts.
void WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && !term.OutputLost) {
    const ssize_t n = TerminalWrite(term.Output, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{term.Output, POLLOUT, 0};
      poll(&writable, 1, -1);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EIO or EPIPE after a hang-up: nobody sees the screen any more.
      term.OutputLost = true;
      term.InputOver = true;
    }
  }
}

// The xterm request to resize the window to rows x columns, which many
// terminals honour and the rest ignore. It asks for no fewer cells than the
// terminal has, so a wide window is not narrowed.
void AppendGrowRequest(std::string& out) {
  const int columns = term.Columns > kScreenColumns ? term.Columns : kScreenColumns;
  const int rows = term.Rows > kScreenRows ? term.Rows : kScreenRows;
  out += "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
  term.GrowAsked = true;
}

void AppendSmallNotice(std::string& out) {
  if (!term.GrowAsked) AppendGrowRequest(out);
  out += "\x1b[0m\x1b[H\x1b[2J";
  // With Ctrl-Z the learner reaches the shell to run resize and comes back.
  out += SmallWindowNotice(term.Columns, term.Rows);
  term.NoticeShown = true;
  ForgetShownScreen(term.Shown);
}

// Presents the screen, or the notice while the terminal is too small.
void ShowScreen() {
  std::string out;
  out.swap(term.Unsent);
  if (size_changed) {
    size_changed = 0;
    CheckSize();
    ForgetShownScreen(term.Shown);
  }
  if (!term.TooSmall) {
    AppendScreenUpdate(term.Shown, TheScreen, out);
  } else if (!term.NoticeShown) {
    AppendSmallNotice(out);
  }
  if (!out.empty()) WriteAll(out);
}

// ---- Input. ----

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

long MillisecondsSince(const timespec& then) {
  const timespec now = Now();
  return (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
}

bool InputIsOver();

// Queues decoded keys; false when none was queued. Keys typed while the
// screen cannot be shown answer nothing: the learner could not see it.
bool DeliverKeys(const std::vector<uint8_t>& keys) {
  if (term.TooSmall) return false;
  for (uint8_t key : keys) PushKey(key);
  return !keys.empty();
}

// Rings the bell for each typed character that has no form since
// `dropped_before`, so that it does not vanish unnoticed.
void RingForDroppedCharacters(uint64_t dropped_before) {
  for (uint64_t i = dropped_before; i < term.Decoder.DroppedCharacters; ++i) WriteChar(7);
}

bool DecodeKeys(std::string_view bytes) {
  std::vector<uint8_t> keys;
  const uint64_t dropped_before = term.Decoder.DroppedCharacters;
  DecodeKeyBytes(term.Decoder, bytes, keys);
  RingForDroppedCharacters(dropped_before);
  // The Esc timeout counts from the last byte that arrived.
  if (!term.Decoder.Pending.empty()) term.PendingSince = Now();
  if (term.Decoder.Interrupted) term.InputOver = true;
  return DeliverKeys(keys);
}

bool FinishPending() {
  std::vector<uint8_t> keys;
  FinishPendingKey(term.Decoder, keys);
  return DeliverKeys(keys);
}

// Ctrl-Z, which raw mode passes on as a byte, suspends the program as in
// every terminal program. What was typed before it is decoded first (a lone
// Esc counts as Esc), so it answers just as it would have; what follows
// it is taken after the program continues.
bool DecodeInput(std::string_view bytes) {
  bool delivered = false;
  size_t suspend_at;
  while ((suspend_at = bytes.find(kSuspendByte)) != std::string_view::npos) {
    delivered = DecodeKeys(bytes.substr(0, suspend_at)) || delivered;
    delivered = FinishPending() || delivered;
    if (!InputIsOver()) raise(SIGTSTP);  // OnSuspend gives the terminal back and stops
    bytes.remove_prefix(suspend_at + 1);
  }
  return DecodeKeys(bytes) || delivered;
}

// Milliseconds poll() may sleep: no limit, unless a lone Esc may be waiting.
int WaitLimit() {
  if (term.Decoder.Pending.empty()) return -1;
  const long left = kEscTimeoutMilliseconds - MillisecondsSince(term.PendingSince);
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads what has arrived; false when no key came of it.
bool ReadInput() {
  char buffer[kReadChunk];
  const ssize_t n = read(term.Input, buffer, sizeof buffer);
  if (n > 0) return DecodeInput(std::string_view(buffer, static_cast<size_t>(n)));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  term.InputOver = true;  // end of input, or EIO after a hang-up
  return false;
}

// Sleeps until input, a signal or the Esc timeout; true when keys came.
bool WaitForInput() {
  pollfd watched[2] = {{term.Input, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int ready = poll(watched, 2, WaitLimit());
  if (ready < 0) {
    if (errno != EINTR && errno != EAGAIN) term.InputOver = true;
    return false;
  }
  if (watched[1].revents != 0) DrainWakePipe();
  if (ready == 0) return FinishPending();
  if ((watched[0].revents & POLLNVAL) != 0) term.InputOver = true;
  if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return ReadInput();
  return false;
}

// Takes in what has arrived, without sleeping and without writing.
void TakeInArrivedInput() {
  for (int chunk = 0; chunk < kMostChunksWithoutWait && !term.InputOver; ++chunk) {
    pollfd watched{term.Input, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0 || watched.revents == 0) break;
    ReadInput();
  }
  if (!term.Decoder.Pending.empty() && WaitLimit() == 0) FinishPending();
}

bool InputIsOver() {
  if (stop_signal != 0) term.InputOver = true;
  return term.InputOver;
}

bool FetchTerminalKeys(bool wait) {
  if (!term.Open) return false;
  if (!wait) {
    if (!InputIsOver()) TakeInArrivedInput();
    return !InputIsOver();
  }
  while (!InputIsOver()) {
    ShowScreen();
    if (!InputIsOver() && WaitForInput()) return true;
  }
  return false;
}

void ResetState(int input, int output) {
  term.Input = input;
  term.Output = output;
  ForgetShownScreen(term.Shown);
  term.Shown.BellsRung = TheScreen.BellsRung;
  ResetKeyDecoder(term.Decoder);
  term.InputOver = false;
  term.OutputLost = false;
  term.Unsent = kEnterSequence;
  term.GrowAsked = false;
  stop_signal = 0;
  size_changed = 0;
  CheckSize();
}

}  // namespace

bool OpenTerminalOn(int input, int output, std::string& problem) {
  if (term.Open) return true;
  if (!isatty(input)) {
    problem = "standard input is not a terminal: the trainer runs in a terminal window";
    return false;
  }
  if (!isatty(output)) {
    problem = "standard output is not a terminal: the trainer runs in a terminal window";
    return false;
  }
  termios saved{};
  if (tcgetattr(input, &saved) != 0 || !OpenWakePipe()) {
    problem = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  const termios raw = RawSettings(saved);
  if (tcsetattr(input, TCSAFLUSH, &raw) != 0) {
    problem = std::string("cannot switch the terminal to raw mode: ") + std::strerror(errno);
    CloseWakePipe();
    return false;
  }
  term.Saved = saved;
  term.Raw = raw;
  ResetState(input, output);
  InstallHandlers();
  term.PreviousFetcher = FetchKeys;
  FetchKeys = FetchTerminalKeys;
  term.PreviousPresenter = PresentScreen;
  PresentScreen = ShowScreen;
  term.Open = true;
  static bool exit_hook_set = false;
  if (!exit_hook_set) exit_hook_set = std::atexit(CloseTerminal) == 0;
  return true;
}

bool OpenTerminal(std::string& problem) { return OpenTerminalOn(STDIN_FILENO, STDOUT_FILENO, problem); }

void SetOutputStyle(const OutputStyle& style) {
  term.Shown.Style = style;
  ForgetShownScreen(term.Shown);  // drawn afresh in the new style
}

void CloseTerminal() {
  if (!term.Open) return;
  std::string out;
  out.swap(term.Unsent);
  if (!term.TooSmall) AppendScreenUpdate(term.Shown, TheScreen, out);
  out += kLeaveSequence;
  WriteAll(out);
  tcsetattr(term.Input, TCSADRAIN, &term.Saved);
  RestoreHandlers();
  CloseWakePipe();
  FetchKeys = term.PreviousFetcher;
  PresentScreen = term.PreviousPresenter;
  term.Open = false;
}
