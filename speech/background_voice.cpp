/*
 * Carries each espeak-ng process through the fields of TheVoice: SpeakBeside puts it in Speaking,
 * StopSpeaking signals it and moves it to Stopping, and ReapEnded drops it once it has ended. The
 * first start error and the first failing exit code stay there until VoiceProblem words them.
 */
#include "speech/background_voice.h"

#include <cerrno>
#include <cstring>

#include "speech/child_process.h"
#include "speech/espeak_command.h"

BackgroundVoice TheVoice;

namespace {

// Notes how an ended espeak-ng went. One stopped by our signal did not
// exit, and is no failure.
void NoteEnd(const ChildEnd& end) {
  // The first code is kept: ends with 1 and then 2 leave 1.
  if (end.Exited && end.ExitCode != 0 && TheVoice.FailedExitCode == 0) TheVoice.FailedExitCode = end.ExitCode;
}

// Reaps, without waiting, every stopped process that has ended, and the
// speaking one when its word is done.
void ReapEnded() {
  std::vector<pid_t> still_running;
  for (pid_t child : TheVoice.Stopping) {
    const ChildEnd end = PollChild(child);
    if (end.Ended) {
      NoteEnd(end);
    } else {
      still_running.push_back(child);
    }
  }
  TheVoice.Stopping.swap(still_running);
  if (TheVoice.Speaking < 0) return;
  const ChildEnd end = PollChild(TheVoice.Speaking);
  if (!end.Ended) return;
  NoteEnd(end);
  // Forgotten once reaped, because the system may give the same id to another process, which
  // StopSpeaking would then signal.
  TheVoice.Speaking = -1;
}

void StopSpeaking() {
  if (TheVoice.Speaking < 0) return;
  StopChild(TheVoice.Speaking);
  TheVoice.Stopping.push_back(TheVoice.Speaking);
  TheVoice.Speaking = -1;
}

}  // namespace

void SpeakBeside(const char* voice, const std::string& text) {
  // Reaping comes first, so that a word already finished is noted and not signalled. The stop
  // comes before the checks below, so even an empty text ends the old word.
  ReapEnded();
  StopSpeaking();
  if (TheVoice.StartError != 0 || text.empty()) return;
  int error = 0;
  const pid_t child = StartChild(EspeakCommand(voice, text, ""), ChildStreams{}, error);
  if (child < 0) {
    TheVoice.StartError = error;
    return;
  }
  TheVoice.Speaking = child;
  ++TheVoice.Spoken;
}

void SilenceVoice() {
  ReapEnded();
  StopSpeaking();
  // Catches a process that ended at once on the signal; a slower one stays in Stopping.
  ReapEnded();
}

std::string VoiceProblem() {
  const std::string unspoken = TheVoice.Spoken == 0 ? ", so no word was spoken" : ", so not every word was spoken";
  if (TheVoice.StartError == ENOENT) {
    return std::string(kEspeakProgram) + " is not installed" + unspoken + ": install the Debian package " +
           kEspeakPackage;
  }
  if (TheVoice.StartError != 0) {
    return std::string(kEspeakProgram) + " could not be started" + unspoken + ": " + std::strerror(TheVoice.StartError);
  }
  if (TheVoice.FailedExitCode != 0) {
    return std::string(kEspeakProgram) + " could not speak every word: it ended with exit code " +
           std::to_string(TheVoice.FailedExitCode);
  }
  return "";
}
