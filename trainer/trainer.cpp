#include "trainer/trainer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/screen.h"
#include "trainer/startup.h"
#include "console/terminal.h"
#include "shell/speaking.h"
#include "speech/background_voice.h"

#ifndef NELVAS_VERSION
#define NELVAS_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: nelvas [--speak] [TABLE]\n"
    "Drills the Esperanto and German word pairs of the dBASE III table TABLE\n"
    "(\".dbf\" is added to a name without \".\"); without TABLE the name is asked\n"
    "for. The levels drilled last are kept in nelvas.log in the working directory.\n"
    "\n"
    "  --speak    speak each Esperanto word that a drill or the look-up shows,\n"
    "             with espeak-ng's Esperanto voice (Debian package espeak-ng)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// Each line of `problem` as a message of its own.
void TellProblem(const std::string& problem) {
  size_t start = 0;
  while (start <= problem.size()) {
    const size_t end = std::min(problem.find('\n', start), problem.size());
    std::fprintf(stderr, "nelvas: %s\n", problem.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// Takes "--speak" out of the arguments, wherever it stands, and turns the
// voice on when it was there; the rest is read as before.
std::vector<std::string> WithoutSpeakOption(std::vector<std::string> arguments) {
  const auto end = std::remove(arguments.begin(), arguments.end(), std::string("--speak"));
  SpeakingOn = end != arguments.end();
  arguments.erase(end, arguments.end());
  return arguments;
}

}  // namespace

int RunTrainer(int argc, char** argv) {
  const std::vector<std::string> arguments = WithoutSpeakOption({argv + 1, argv + argc});
  // Only as the single argument: any other single argument names a table.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::puts("nelvas " NELVAS_VERSION);
    return 0;
  }
  std::string problem;
  PrepareConsole();
  if (!OpenTerminal(problem)) {
    TellProblem(problem);
    return 1;
  }
  const int exit_code = RunSession(arguments, problem);
  SilenceVoice();
  CloseTerminal();
  if (!problem.empty()) TellProblem(problem);
  // The voice is a help, not the session: its trouble costs one line and
  // leaves the exit code alone.
  if (const std::string voice = VoiceProblem(); SpeakingOn && !voice.empty()) TellProblem(voice);
  return exit_code;
}
