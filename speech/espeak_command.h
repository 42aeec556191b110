// What espeak-ng is given to speak a word of a table: its command line and
// the word's text.
//
// espeak-ng reads the Esperanto letters from UTF-8 ("ĉevalo"); the table's
// own form ("^cevalo") it would read letter by letter, a circumflex and a c.
#ifndef NELVAS_SPEECH_ESPEAK_COMMAND_H_
#define NELVAS_SPEECH_ESPEAK_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

constexpr const char* kEspeakProgram = "espeak-ng";
constexpr const char* kEspeakPackage = "espeak-ng";  // the Debian package that brings it
constexpr const char* kEsperantoVoice = "eo";
constexpr const char* kGermanVoice = "de";

// The command that speaks `text` (UTF-8) with `voice` ("eo" or "de"), or,
// when `wav_path` is not empty, writes the sound to that WAV file instead.
// The text stands after "--", so a word that begins with "-" is no option.
std::vector<std::string> EspeakCommand(const char* voice, const std::string& text, const std::string& wav_path);

// A stored word as the voice reads it: without the blanks that fill its
// field, the Esperanto letters restored in UTF-8 ("^c" as ĉ, "ú" as ŭ).
std::string EsperantoForVoice(std::string_view stored);
// A stored German word without its filling blanks, each byte as UTF-8.
std::string GermanForVoice(std::string_view stored);

#endif  // NELVAS_SPEECH_ESPEAK_COMMAND_H_
