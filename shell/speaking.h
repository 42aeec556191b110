// The trainer's voice: with --speak, every Esperanto word (or German word,
// or both) that a drill or the look-up shows is spoken beside the session,
// the screen left as it is.
#ifndef NELVAS_SHELL_SPEAKING_H_
#define NELVAS_SHELL_SPEAKING_H_

#include <string>
#include <vector>

// Whether the run speaks the words it shows (nelvas --speak), and which:
// the Esperanto words (--speak, --speak=eo), the German words
// (--speak=de), or both (--speak=both).
extern bool SpeakingOn;
extern bool SpeakingEsperanto;
extern bool SpeakingGerman;

// Speaks the stored Esperanto word (a field's text, "^c" form, filling
// blanks and all) when SpeakingOn; the word still spoken stops.
void SayEsperanto(const std::string& stored);
// Speaks the stored German word (a field's text) with the German voice
// when SpeakingOn and SpeakingGerman; the word still spoken stops.
void SayGerman(const std::string& stored);
// Speaks the words of a page shown at once, one after the other with a
// short pause between them, as one utterance in one voice: the Esperanto
// words when they are spoken, else the German words when those are. Each
// new utterance stops the one before, so a page cannot have both.
void SayWordsOfPage(const std::vector<std::string>& esperanto, const std::vector<std::string>& german);

#endif  // NELVAS_SHELL_SPEAKING_H_
