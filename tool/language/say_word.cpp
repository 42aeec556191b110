// nelvas-table say: one pair's word spoken by espeak-ng, or written as a
// WAV file.
#include <sys/stat.h>

#include "pairs/word_pairs.h"
#include "seam/file_ops.h"
#include "speech/child_process.h"
#include "speech/espeak_command.h"
#include "speech/helper_run.h"
#include "speech/word_text.h"
#include "text/code_pages.h"
#include "tool/command_line.h"
#include "tool/access/table_access.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kSayHelp =
    "Usage: nelvas-table say FILE RECORD [--de] [--wav OUT]\n"
    "Speaks the Esperanto word of record RECORD (from 1, as find shows it) of\n"
    "the word table FILE with espeak-ng's Esperanto voice, or with --de the\n"
    "German word with its German voice. With --wav the sound is written to the\n"
    "WAV file OUT instead of played. FILE is only read, also while a trainer\n"
    "drills it. Needs espeak-ng (Debian package espeak-ng).\n"
    "Exit codes: 0 spoken, 1 the record holds no such word, 2 wrong command\n"
    "line, 3 FILE unreadable, espeak-ng missing, failed or not heard (no sound\n"
    "device), or OUT not written. espeak-ng may take 30 seconds (or the seconds\n"
    "that NELVAS_HELPER_SECONDS gives); then it is stopped.\n";

// What a WAV file is before espeak-ng writes it, to tell afterwards whether
// it did: espeak-ng ends with 0 also when it could not open the file.
struct FileBefore {
  bool Existed;
  struct stat Status;
};

FileBefore LookAtFile(const std::string& path) {
  FileBefore before{};
  before.Existed = FileOps.StatPath(path.c_str(), &before.Status) == 0;
  return before;
}

// A WAV file holds a 44-byte header before its first sound.
constexpr off_t kWavHeaderBytes = 44;

bool WavWritten(const std::string& path, const FileBefore& before) {
  struct stat now {};
  if (FileOps.StatPath(path.c_str(), &now) != 0 || now.st_size <= kWavHeaderBytes) return false;
  if (!before.Existed) return true;
  return now.st_mtim.tv_sec != before.Status.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.Status.st_mtim.tv_nsec ||
         now.st_size != before.Status.st_size || now.st_ino != before.Status.st_ino;
}

// The most a word may take: espeak-ng speaks the longest field in a few
// seconds. Playing it writes nothing but its errors.
constexpr int kSaySeconds = 30;
constexpr size_t kMostSaidBytes = 65536;

// Runs espeak-ng in the foreground, bounded. Playing the word needs a sound
// device: espeak-ng without one writes why on its errors and exits with 0,
// so anything it writes there says the word was not heard. Returns the
// exit code of the subcommand.
int RunEspeak(const char* voice, const std::string& text, const std::string& wav) {
  HelperRun run{EspeakCommand(voice, text, wav), "", LimitsOfHelper(kSaySeconds, kSaySeconds, kMostSaidBytes),
                {}, {}, {}, 0, HelperTrouble::kNone};
  if (!RunHelpers({&run})) return kExitFileError;
  if (run.Trouble == HelperTrouble::kNotStarted && run.StartError == ENOENT) {
    ReportError(std::string(kEspeakProgram) + " is not installed: install the Debian package " + kEspeakPackage);
    return kExitFileError;
  }
  if (run.Trouble != HelperTrouble::kNone) {
    ReportError(DescribeTrouble(run, kEspeakProgram));
    return kExitFileError;
  }
  if (wav.empty() && !run.Errors.empty()) {
    ReportError(std::string(kEspeakProgram) + " could not be heard: it says \"" + FirstLineOf(run.Errors) + "\"");
    return kExitFileError;
  }
  return kExitSuccess;
}

// A pipe or a device would keep espeak-ng waiting, or take the sound
// elsewhere: the sound goes to a regular file, new or old.
bool IsRegularOrNew(const std::string& path) {
  struct stat status {};
  if (FileOps.StatPath(path.c_str(), &status) != 0) return true;
  return S_ISREG(status.st_mode);
}

}  // namespace

int RunSay(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"say", kSayHelp, {{"de", false}, {"wav", true}}, 2, "give FILE and RECORD"});
  if (parsed.Ended) return parsed.ExitCode;
  const bool german = HasOption(parsed, "de");
  const std::string wav = OptionValue(parsed, "wav");
  if (HasOption(parsed, "wav") && wav.empty()) return ReportUsageError("say", "give --wav the name of a file");
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "read", image)) return refused;
  // espeak-ng writes the sound over whatever the name holds: never the table.
  if (!wav.empty() && IsSameFile(wav, image.Path)) {
    ReportError("cannot write " + wav + ": it is the table " + image.Path + "; nothing was written");
    return kExitFileError;
  }
  if (!wav.empty() && !IsRegularOrNew(wav)) {
    ReportError("cannot write " + wav + ": it is no regular file (a pipe or a device); nothing was written");
    return kExitFileError;
  }
  int k = 0;
  if (!ReadWholeNumber(parsed.Operands[1], 1, image.RecordCount, k)) {
    return ReportUsageError("say", "\"" + parsed.Operands[1] + "\" is no record of the table (it has " +
                                       CountOf(image.RecordCount, "record") + ")");
  }
  LoadImageRecord(image, k);
  // In the program's form first, whatever the table's code page.
  const CodePage page = image.Handle.WordCodePage;
  const std::string text = german ? GermanAsUtf8(StoredAsProgramForm(page, StoredWord(image, kGermanField)))
                                  : EsperantoAsUtf8(StoredAsProgramForm(page, StoredWord(image, kEsperantoField)));
  if (text.empty()) {
    ReportError("record " + std::to_string(k) + " holds no " + (german ? "German" : "Esperanto") + " word to say");
    return kExitIncomplete;
  }
  const FileBefore before = LookAtFile(wav);
  const int spoken = RunEspeak(german ? kGermanVoice : kEsperantoVoice, text, wav);
  if (spoken != kExitSuccess || wav.empty()) return spoken;
  if (!WavWritten(wav, before)) {
    ReportError(std::string(kEspeakProgram) + " could not write the WAV file " + wav);
    return kExitFileError;
  }
  return kExitSuccess;
}
