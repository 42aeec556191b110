// espeak-ng's command line for a word of a table.
//
// espeak-ng reads the text in UTF-8 (speech/word_text.h gives a stored
// word in it), whatever the locale says.
#ifndef NELVAS_SPEECH_ESPEAK_COMMAND_H_
#define NELVAS_SPEECH_ESPEAK_COMMAND_H_

#include <string>
#include <vector>

constexpr const char* kEspeakProgram = "espeak-ng";
constexpr const char* kEspeakPackage = "espeak-ng";  // the Debian package that brings it
constexpr const char* kEsperantoVoice = "eo";
constexpr const char* kGermanVoice = "de";

// The command that speaks `text` (UTF-8) with `voice` ("eo" or "de"), or,
// when `wav_path` is not empty, writes the sound to that WAV file instead.
// The text stands after "--", so a word that begins with "-" is no option.
std::vector<std::string> EspeakCommand(const char* voice, const std::string& text, const std::string& wav_path);

#endif  // NELVAS_SPEECH_ESPEAK_COMMAND_H_
