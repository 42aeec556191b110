// The trainer's voice: with --speak, every Esperanto word a drill or the
// look-up shows is spoken beside the session, the screen left as it is.
#ifndef NELVAS_SHELL_SPEAKING_H_
#define NELVAS_SHELL_SPEAKING_H_

#include <string>
#include <vector>

// Whether the run speaks the Esperanto words it shows (nelvas --speak).
extern bool SpeakingOn;

// Speaks the stored Esperanto word (a field's text, "^c" form, filling
// blanks and all) when SpeakingOn; the word still spoken stops.
void SayEsperanto(const std::string& stored);
// Speaks the stored Esperanto words one after the other, with a short
// pause between them, as one utterance: the words of a page shown at once.
void SayEsperantoWords(const std::vector<std::string>& stored);

#endif  // NELVAS_SHELL_SPEAKING_H_
