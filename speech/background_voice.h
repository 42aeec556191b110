// The voice beside an interactive session: a word is spoken while the
// session goes on, and never holds back a key.
//
// Each word is one espeak-ng process. Starting it costs a fork and an exec,
// nothing is waited for: a new word stops the one still speaking, and the
// processes that have ended are reaped, without waiting, whenever a word
// starts and at the end. espeak-ng writes nothing to the terminal (its
// input and output are /dev/null, its errors a pipe of ours, it has no
// controlling terminal) and holds none of our files.
//
// Each is bounded as every helper is (speech/child_process.h): a word may
// take kWordSeconds, one asked to stop is killed after the grace, what it
// started ends with it, and none outlives the session. What it writes on
// its errors is read, a little at a time, and tells that its word was not
// heard: espeak-ng without a sound device says so there and exits with 0.
#ifndef NELVAS_SPEECH_BACKGROUND_VOICE_H_
#define NELVAS_SPEECH_BACKGROUND_VOICE_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The longest a word (or a page of words) may be spoken.
constexpr int kWordSeconds = 30;

// One espeak-ng process of the voice.
struct VoiceProcess {
  pid_t Process;                                // its process id, until reaped
  int FromErrors;                               // our end of its standard error, -1 once closed
  std::chrono::steady_clock::time_point Since;  // when it started, or was asked to stop
};

struct BackgroundVoice {
  VoiceProcess Speaking{-1, -1, {}};  // the espeak-ng speaking now, Process -1 when none
  std::vector<VoiceProcess> Stopping;  // asked to stop, not reaped yet
  int StartError = 0;           // why espeak-ng could not be started (errno), 0 while it could
  int FailedExitCode = 0;       // the first exit code other than 0 that espeak-ng ended with
  std::string Unheard;          // the first line espeak-ng wrote on its errors, empty while none
  bool Overran = false;         // a word was stopped for taking longer than kWordSeconds
  int Spoken = 0;               // words handed to espeak-ng
};

// The voice of the run.
extern BackgroundVoice TheVoice;

// Speaks `text` (UTF-8) with `voice` ("eo" or "de"), stopping the word
// still spoken. After espeak-ng could not be started once, nothing more is
// tried: the text is passed over.
void SpeakBeside(const char* voice, const std::string& text);
// Ends every espeak-ng of the voice and what they started: the end of the
// run, which waits at most the grace for one that will not stop.
void SilenceVoice();
// The line for standard error at the end of the run: why no word, or not
// every word, was spoken or heard; empty when nothing went wrong.
std::string VoiceProblem();

#endif  // NELVAS_SPEECH_BACKGROUND_VOICE_H_
