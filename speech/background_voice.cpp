#include "speech/background_voice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "speech/child_process.h"
#include "speech/espeak_command.h"
#include "speech/helper_run.h"

BackgroundVoice TheVoice;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMostErrorBytesKept = 4096;
// Reads of an espeak-ng's errors per look: one that floods them must not
// hold the session; what it writes meanwhile waits in the pipe, or blocks it.
constexpr int kErrorReadsPerLook = 4;

// The limits of every word, with the environment's time when it gives one.
const HelperLimits& WordLimits() {
  static const HelperLimits limits = LimitsOfHelper(kWordSeconds, kWordSeconds, kMostErrorBytesKept);
  return limits;
}

void CloseErrors(VoiceProcess& process) {
  if (process.FromErrors >= 0) close(process.FromErrors);
  process.FromErrors = -1;
}

// Reads what the process wrote on its errors; its first line is kept as
// the reason that its word was not heard.
void ReadErrors(VoiceProcess& process) {
  char buffer[kMostErrorBytesKept];
  for (int reads = 0; reads < kErrorReadsPerLook && process.FromErrors >= 0; ++reads) {
    const ssize_t got = read(process.FromErrors, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      CloseErrors(process);
      return;
    }
    if (TheVoice.Unheard.empty()) TheVoice.Unheard = FirstLineOf(std::string(buffer, static_cast<size_t>(got)));
  }
}

// Notes how an ended espeak-ng went. One stopped by our signal did not
// exit, and is no failure.
void NoteEnd(VoiceProcess& process, const ChildEnd& end) {
  ReadErrors(process);
  CloseErrors(process);
  if (end.Exited && end.ExitCode != 0 && TheVoice.FailedExitCode == 0) TheVoice.FailedExitCode = end.ExitCode;
}

// Whether the process has ended and is reaped: what it started goes with it.
bool Reaped(VoiceProcess& process) {
  ReadErrors(process);
  const ChildEnd end = PollChild(process.Process);
  if (!end.Ended) return false;
  NoteEnd(process, end);
  EndLeftovers();
  return true;
}

void StopSpeaking() {
  if (TheVoice.Speaking.Process < 0) return;
  StopChild(TheVoice.Speaking.Process);
  TheVoice.Speaking.Since = Clock::now();
  TheVoice.Stopping.push_back(TheVoice.Speaking);
  TheVoice.Speaking = VoiceProcess{-1, -1, {}};
}

// Reaps, without waiting, every stopped process that has ended, kills
// those past the grace, and stops the speaking one when its time is up.
void ReapEnded() {
  const Clock::time_point now = Clock::now();
  std::vector<VoiceProcess> still_running;
  for (VoiceProcess& process : TheVoice.Stopping) {
    if (Reaped(process)) continue;
    if (now >= process.Since + std::chrono::milliseconds(kGraceMilliseconds)) KillChild(process.Process);
    still_running.push_back(process);
  }
  TheVoice.Stopping.swap(still_running);
  VoiceProcess& speaking = TheVoice.Speaking;
  if (speaking.Process < 0) return;
  if (Reaped(speaking)) {
    speaking = VoiceProcess{-1, -1, {}};
  } else if (now >= speaking.Since + std::chrono::seconds(WordLimits().Seconds)) {
    TheVoice.Overran = true;
    StopSpeaking();
  }
}

// A pipe for a process's errors: its end for the child, ours not blocking.
bool ErrorPipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

void SpeakBeside(const char* voice, const std::string& text) {
  ReapEnded();
  StopSpeaking();
  if (TheVoice.StartError != 0 || text.empty()) return;
  int errors[2];
  if (!ErrorPipe(errors)) {
    TheVoice.StartError = errno;
    return;
  }
  int error = 0;
  const pid_t child = StartChild(EspeakCommand(voice, text, ""), ChildStreams{kNullStream, kNullStream, errors[1]}, error);
  close(errors[1]);
  if (child < 0) {
    close(errors[0]);
    TheVoice.StartError = error;
    return;
  }
  TheVoice.Speaking = VoiceProcess{child, errors[0], Clock::now()};
  ++TheVoice.Spoken;
}

void SilenceVoice() {
  StopSpeaking();
  for (VoiceProcess& process : TheVoice.Stopping) {
    ReadErrors(process);
    NoteEnd(process, EndChild(process.Process));
  }
  TheVoice.Stopping.clear();
  EndLeftovers();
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
  if (!TheVoice.Unheard.empty()) {
    return std::string(kEspeakProgram) + " could not be heard: it says \"" + TheVoice.Unheard + "\"";
  }
  if (TheVoice.Overran) {
    return std::string(kEspeakProgram) + " took longer than " + std::to_string(WordLimits().Seconds) +
           " seconds for a word and was stopped";
  }
  return "";
}
