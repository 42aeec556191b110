/*
 * Passes stored words as UTF-8 to SpeakBeside while SpeakingOn is set; a page of words becomes one
 * text, because a separate call for each would cut off the one before.
 */
#include "shell/speaking.h"

#include "speech/background_voice.h"
#include "speech/espeak_command.h"
#include "speech/word_text.h"

bool SpeakingOn = false;

void SayEsperanto(const std::string& stored) {
  if (SpeakingOn) SpeakBeside(kEsperantoVoice, EsperantoAsUtf8(stored));
}

void SayEsperantoWords(const std::vector<std::string>& stored) {
  if (!SpeakingOn || stored.empty()) return;
  std::string text;
  for (const std::string& word : stored) {
    const std::string spoken = EsperantoAsUtf8(word);
    // Skipped so that no comma stands alone.
    if (spoken.empty()) continue;
    // A comma gives espeak-ng's pause between words of a list.
    if (!text.empty()) text += ", ";
    text += spoken;
  }
  SpeakBeside(kEsperantoVoice, text);
}
