#include "speech/espeak_command.h"

#include "console/text_conversion.h"

namespace {

std::string_view WithoutFillingBlanks(std::string_view stored) {
  const size_t end = stored.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : stored.substr(0, end + 1);
}

}  // namespace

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

std::string EsperantoForVoice(std::string_view stored) { return FromProgramText(WithoutFillingBlanks(stored)); }

std::string GermanForVoice(std::string_view stored) { return GlyphsOfBytes(WithoutFillingBlanks(stored)); }
