#include "trainer/trainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/screen.h"
#include "seam/standard_output_guard.h"
#include "trainer/command_line.h"
#include "trainer/startup.h"
#include "console/terminal.h"
#include "shell/speaking.h"
#include "speech/background_voice.h"

#ifndef NELVAS_VERSION
// Must be a string literal, since it is joined to "nelvas " at compile time.
#define NELVAS_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsageLine =
    "Usage: nelvas [--speak[=eo|de|both]] [--cursor-follows] [--due[=N]] [TABLE]\n";
constexpr const char* kUsageBody =
    "Drills the Esperanto and German word pairs of the dBASE III table TABLE\n"
    "(\".dbf\" is added when the name's last path component holds no \".\");\n"
    "without TABLE the name is asked for. The levels drilled last are kept in\n"
    "nelvas.log in the working directory, each run in nelvas-history.tsv and\n"
    "each answer in nelvas-reviews.tsv.\n"
    "A TABLE whose name begins with \"-\" is named after \"--\".\n"
    "\n"
    "  --speak[=eo|de|both]\n"
    "              speak each Esperanto word (eo, the default), German word (de)\n"
    "              or both that a drill or the look-up shows, with espeak-ng's\n"
    "              voices (Debian package espeak-ng)\n"
    "  --cursor-follows\n"
    "              keep the terminal's cursor on the item a screen marks, for\n"
    "              screen readers and braille displays that follow the cursor\n"
    "  --due[=N]   after the greeting, before the main menu, ask at most N\n"
    "              (30) of the words due today, most overdue first, as the\n"
    "              review log nelvas-reviews.tsv and the memory model tell\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "With NO_COLOR set (no-color.org), the screens use the terminal's own\n"
    "colours and mark by reverse video what colour marks.\n";

// Each line of `problem` as a message of its own.
void TellProblem(const std::string& problem) {
  size_t start = 0;
  // The last piece ends at size(), which puts start at size() + 1 and stops the loop: "a\nb" gives
  // ends 1 and 3, starts 0, 2 and 4. An empty text still prints one bare prefix, so callers test
  // for that first.
  while (start <= problem.size()) {
    const size_t end = std::min(problem.find('\n', start), problem.size());
    std::fprintf(stderr, "nelvas: %s\n", problem.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// Writes `text` (the help, the version) to standard output and brings it
// there; the exit code: 0, or 1 after the reason went to standard error.
int PrintAndFinish(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  int error = 0;
  if (FinishStandardOutput(error)) return 0;
  std::fprintf(stderr, "nelvas: cannot write to standard output%s%s\n", error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  return 1;
}

}  // namespace

int RunTrainer(int argc, char** argv) {
  // Before anything is printed: what the tool guards, the trainer guards alike.
  // Standard error first: it carries the reason when standard output is the one guarded.
  if (const std::string why = WhyStandardErrorIsGuarded(); !why.empty()) {
    TellWhyStandardErrorIsGuarded("nelvas", why);
    return 1;
  }
  if (const std::string why = WhyStandardOutputIsGuarded(); !why.empty()) {
    TellProblem(why);
    return 1;
  }
  const TrainerCommandLine line = ParseTrainerCommandLine({argv + 1, argv + argc});
  switch (line.Request) {
    case TrainerRequest::kHelp:
      return PrintAndFinish(std::string(kUsageLine) + kUsageBody);
    case TrainerRequest::kVersion:
      return PrintAndFinish("nelvas " NELVAS_VERSION "\n");
    case TrainerRequest::kUsageError:
      // Before the terminal is taken: a wrong command line never opens a table.
      std::fprintf(stderr, "nelvas: %s\n", line.Problem.c_str());
      std::fputs(kUsageLine, stderr);
      std::fputs("Try 'nelvas --help' for more.\n", stderr);
      return 2;
    case TrainerRequest::kRun:
      break;
  }
  SpeakingOn = line.Speak;
  SpeakingEsperanto = line.SpeakEsperanto;
  SpeakingGerman = line.SpeakGerman;
  // NO_COLOR set and not empty, as no-color.org asks.
  const char* no_color = std::getenv("NO_COLOR");
  SetOutputStyle({no_color != nullptr && no_color[0] != '\0', line.CursorFollows});
  std::string problem;
  PrepareConsole();
  if (!OpenTerminal(problem)) {
    TellProblem(problem);
    return 1;
  }
  const int exit_code = RunSession(line.Arguments, problem, line.DueWords);
  SilenceVoice();
  CloseTerminal();
  if (!problem.empty()) TellProblem(problem);
  // The voice is a help, not the session: its trouble costs one line and
  // leaves the exit code alone.
  if (const std::string voice = VoiceProblem(); SpeakingOn && !voice.empty()) TellProblem(voice);
  return exit_code;
}
