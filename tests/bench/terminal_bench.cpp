// What the terminal output costs on the wire: bytes for the first paint of
// a menu, for a redraw with one changed count, for a session of 50 menu
// redraws, and write() calls per wait for input. The peer is a naive full
// repaint of the same screen (every cell, colours switched where they
// change), measured in the same run; the build time of both is the median
// of interleaved pairs. Each figure is printed beside its goal; the last
// line names the missed goals, and the exit code is 1 when one was missed.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_output.h"
#include "tests/bench/goal_report.h"

namespace {

constexpr int kSessionRedraws = 50;

// The main menu's look: title, the 12-line statistics table, the entries.
void DrawMenu(int changed_count) {
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  WriteText("                E S P E R A N T O - R E P E T I T O R O");
  EndLine();
  EndLine();
  WriteText("  ^Stupo \xB3  D->E  \xB3  E->D");
  EndLine();
  WriteText("  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  EndLine();
  for (int level = 0; level <= 9; ++level) {
    WriteText(level == 3 ? " *  " : "    ");
    WriteNumber(level, 1);
    WriteText("   \xB3");
    WriteNumber(level == 3 ? changed_count : 1000 + 37 * level, 6);
    WriteText(" \xB3");
    WriteNumber(900 - 11 * level, 6);
    EndLine();
  }
  WriteText("0) Pepu    jes");
  EndLine();
  for (const char* entry : {"1) Demandu ", "2) Montru  ", "5) Movu", "6) Movu  [^stupo 0->1]",
                            "7) Aldonu", "", "8) FINU"}) {
    WriteText(entry);
    EndLine();
  }
}

// The peer: every cell sent, row by row.
std::string NaiveFullRepaint(const Screen& model) {
  std::string out = "\x1b[H\x1b[2J";
  int attribute = -1;
  for (int y = 1; y <= kScreenRows; ++y) {
    out += "\x1b[" + std::to_string(y) + "H";
    for (const ScreenCell& cell : model.Cells[y - 1]) {
      if (cell.Colour != attribute) AppendColourChange(attribute, cell.Colour, out);
      attribute = cell.Colour;
      out += GlyphUtf8(cell.Glyph);
    }
  }
  out += "\x1b[" + std::to_string(model.CursorY) + ";" + std::to_string(model.CursorX) + "H";
  return out;
}

// Bytes against the naive repaint's, with a goal in bytes (0: for reference).
void ReportBytes(GoalReport& report, const char* what, size_t bytes, size_t naive_bytes, size_t goal_below) {
  char figure[96];
  std::snprintf(figure, sizeof figure, "%zu bytes; naive full repaint %zu: %.4fx", bytes, naive_bytes,
                static_cast<double>(bytes) / static_cast<double>(naive_bytes));
  if (goal_below == 0) {
    std::printf("  %-48s %-48s (no goal: for reference)\n", what, figure);
    return;
  }
  ReportFigure(report, what, figure, "< " + std::to_string(goal_below) + " bytes", bytes < goal_below);
}

// One session step of a learner: the menu, sometimes the direction prompt
// over it, and a count that changed in the operation between.
void DrawSessionStep(int step) {
  DrawMenu(500 + step);
  if (step % 5 == 4) {
    SetWindow(50, 10, 80, 20);
    WriteText("Direkto (D)-E a\xA3 (E)-D   :D");
    EndLine();
  }
}

struct ByteFigures {
  size_t First, FirstNaive;      // first paint
  size_t Redraw, RedrawNaive;    // one count changed
  size_t Session, SessionNaive;  // 50 redraws
};

ByteFigures MeasureBytes() {
  ByteFigures f{};
  PrepareConsole();
  ShownScreen shown{};
  ForgetShownScreen(shown);
  std::string out;
  DrawMenu(41);
  AppendScreenUpdate(shown, TheScreen, out);
  f.First = out.size();
  f.FirstNaive = NaiveFullRepaint(TheScreen).size();
  out.clear();
  DrawMenu(42);
  AppendScreenUpdate(shown, TheScreen, out);
  f.Redraw = out.size();
  f.RedrawNaive = NaiveFullRepaint(TheScreen).size();
  for (int step = 0; step < kSessionRedraws; ++step) {
    DrawSessionStep(step);
    out.clear();
    AppendScreenUpdate(shown, TheScreen, out);
    f.Session += out.size();
    f.SessionNaive += NaiveFullRepaint(TheScreen).size();
  }
  return f;
}

// ---- write() calls per wait, through the real backend on a pseudo-terminal.

int write_calls = 0;
size_t bytes_written = 0;
int writes_of_waits = 0;  // the figures of the waits alone, without the closing writes
size_t bytes_of_waits = 0;

ssize_t CountingWrite(int fd, const void* bytes, size_t count) {
  ++write_calls;
  const ssize_t n = write(fd, bytes, count);
  if (n > 0) bytes_written += static_cast<size_t>(n);
  return n;
}

void DrainMaster(int master) {
  char sink[8192];
  pollfd readable{master, POLLIN, 0};
  while (poll(&readable, 1, 0) > 0 && read(master, sink, sizeof sink) > 0) {
  }
}

// Returns the write calls per wait, or -1 when no pseudo-terminal opens.
double MeasureWritesPerWait() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  std::string problem;
  PrepareConsole();
  if (slave < 0 || !OpenTerminalOn(slave, slave, problem)) return -1;
  TerminalWrite = CountingWrite;
  for (int step = 0; step < kSessionRedraws; ++step) {
    DrawSessionStep(step);
    if (write(master, "x", 1) != 1) return -1;  // the learner's key, already typed
    ReadKey();
    DrainMaster(master);
  }
  const double per_wait = static_cast<double>(write_calls) / kSessionRedraws;
  writes_of_waits = write_calls;
  bytes_of_waits = bytes_written;
  CloseTerminal();
  DrainMaster(master);
  close(slave);
  close(master);
  return per_wait;
}

// Drawing the menu and building its update, against drawing it and
// building the naive repaint; each side of a pair draws kDraws menus.
void ReportBuildTime(GoalReport& report) {
  constexpr int kDraws = 100, kPairs = 21;
  PrepareConsole();
  ShownScreen shown{};
  ForgetShownScreen(shown);
  std::string out;
  size_t sink = 0;
  int count = 0;
  const PairedMedians times = TimeInterleaved(
      kPairs,
      [&] {
        for (int i = 0; i < kDraws; ++i) {
          DrawMenu(++count);
          out.clear();
          AppendScreenUpdate(shown, TheScreen, out);
          sink += out.size();
        }
      },
      [&] {
        for (int i = 0; i < kDraws; ++i) {
          DrawMenu(++count);
          sink += NaiveFullRepaint(TheScreen).size();
        }
      });
  ReportRatio(report, "draw + update build, " + std::to_string(kDraws) + " menus", times, "naive full repaint", 0);
  std::printf("  [checksum %zu]\n", sink % 10);
}

}  // namespace

int main() {
  std::printf("terminal output of the menu, on the wire:\n");
  GoalReport report;
  const ByteFigures f = MeasureBytes();
  ReportBytes(report, "first paint of a menu", f.First, f.FirstNaive, 4096);
  ReportBytes(report, "redraw with one count changed", f.Redraw, f.RedrawNaive, 64);
  ReportBytes(report, "session of 50 menu redraws", f.Session, f.SessionNaive, 0);
  const double per_wait = MeasureWritesPerWait();
  char figure[96];
  std::snprintf(figure, sizeof figure, "%.2f (%d writes for %d waits, %zu bytes)", per_wait, writes_of_waits,
                kSessionRedraws, bytes_of_waits);
  ReportFigure(report, "write() calls per wait for input", per_wait < 0 ? "no pseudo-terminal opens" : figure,
               "exactly 1", per_wait == 1.0);
  ReportBuildTime(report);
  return FinishReport(report);
}
