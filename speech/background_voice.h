// The voice beside an interactive session: a word is spoken while the
// session goes on, and never holds back a key.
//
// Each word is one espeak-ng process. Starting it costs a fork and an exec,
// nothing is waited for: a new word stops the one still speaking, and the
// processes that have ended are reaped, without waiting, whenever a word
// starts and at the end. espeak-ng writes nothing to the terminal (its
// streams are /dev/null) and holds none of our files.
#ifndef NELVAS_SPEECH_BACKGROUND_VOICE_H_
#define NELVAS_SPEECH_BACKGROUND_VOICE_H_

#include <sys/types.h>

#include <string>
#include <vector>

struct BackgroundVoice {
  pid_t Speaking = -1;          // the espeak-ng speaking now, -1 when none
  std::vector<pid_t> Stopping;  // told to stop, not reaped yet
  int StartError = 0;           // why espeak-ng could not be started (errno), 0 while it could
  int FailedExitCode = 0;       // the first exit code other than 0 that espeak-ng ended with
  int Spoken = 0;               // words handed to espeak-ng
};

// The voice of the run.
extern BackgroundVoice TheVoice;

// Speaks `text` (UTF-8) with `voice` ("eo" or "de"), stopping the word
// still spoken. After espeak-ng could not be started once, nothing more is
// tried: the text is passed over.
void SpeakBeside(const char* voice, const std::string& text);
// Stops the word still spoken and reaps what has ended, without waiting.
void SilenceVoice();
// The line for standard error at the end of the run: why no word, or not
// every word, was spoken; empty when nothing went wrong.
std::string VoiceProblem();

#endif  // NELVAS_SPEECH_BACKGROUND_VOICE_H_
