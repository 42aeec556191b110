#include "shell/speaking.h"

#include "speech/background_voice.h"
#include "speech/espeak_command.h"

bool SpeakingOn = false;

void SayEsperanto(const std::string& stored) {
  if (SpeakingOn) SpeakBeside(kEsperantoVoice, EsperantoForVoice(stored));
}

void SayEsperantoWords(const std::vector<std::string>& stored) {
  if (!SpeakingOn || stored.empty()) return;
  std::string text;
  for (const std::string& word : stored) {
    const std::string spoken = EsperantoForVoice(word);
    if (spoken.empty()) continue;
    // A comma gives espeak-ng's pause between words of a list.
    if (!text.empty()) text += ", ";
    text += spoken;
  }
  SpeakBeside(kEsperantoVoice, text);
}
