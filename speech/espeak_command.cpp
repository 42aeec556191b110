#include "speech/espeak_command.h"

std::vector<std::string> EspeakCommand(const char* voice, const std::string& text, const std::string& wav_path) {
  // -b 1: the text is UTF-8, whatever the locale says.
  std::vector<std::string> command = {kEspeakProgram, "-v", voice, "-b", "1"};
  if (!wav_path.empty()) {
    command.push_back("-w");
    command.push_back(wav_path);
  }
  command.push_back("--");
  command.push_back(text);
  return command;
}
