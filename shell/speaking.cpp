/*
 * Passes an utterance on only when SpeakingOn and its language's flag are set, turning the stored
 * bytes into UTF-8 for SpeakBeside. Single words go there directly; a page is first joined into
 * one text.
 */
#include "shell/speaking.h"

#include "speech/background_voice.h"
#include "speech/espeak_command.h"
#include "speech/word_text.h"

bool SpeakingOn = false;
bool SpeakingEsperanto = true;
bool SpeakingGerman = false;

namespace {

// The words as one utterance, `as_utf8` reading each stored word.
std::string UtteranceOf(const std::vector<std::string>& stored, std::string (*as_utf8)(std::string_view)) {
  std::string text;
  for (const std::string& word : stored) {
    const std::string spoken = as_utf8(word);
    // A word that reads as empty adds no comma: "kato", an empty one and "hundo" give "kato,
    // hundo".
    if (spoken.empty()) continue;
    // A comma gives espeak-ng's pause between words of a list.
    if (!text.empty()) text += ", ";
    text += spoken;
  }
  return text;
}

}  // namespace

void SayEsperanto(const std::string& stored) {
  if (SpeakingOn && SpeakingEsperanto) SpeakBeside(kEsperantoVoice, EsperantoAsUtf8(stored));
}

void SayGerman(const std::string& stored) {
  if (SpeakingOn && SpeakingGerman) SpeakBeside(kGermanVoice, GermanAsUtf8(stored));
}

void SayWordsOfPage(const std::vector<std::string>& esperanto, const std::vector<std::string>& german) {
  if (!SpeakingOn) return;
  // With both languages on, Esperanto goes first, and a page without Esperanto words stays silent
  // even if it has German ones.
  if (SpeakingEsperanto && !esperanto.empty()) {
    SpeakBeside(kEsperantoVoice, UtteranceOf(esperanto, EsperantoAsUtf8));
  } else if (!SpeakingEsperanto && SpeakingGerman && !german.empty()) {
    SpeakBeside(kGermanVoice, UtteranceOf(german, GermanAsUtf8));
  }
}
