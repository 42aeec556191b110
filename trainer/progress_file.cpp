#include "trainer/progress_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/shell_state.h"
#include "table/table_io.h"
#include "table/word_table.h"

namespace {

constexpr size_t kLongestProgressFile = 1 << 20;

// Splits off the next line; a line ends at CR LF, and also at a lone CR or
// LF, so that a file edited on another system still reads line by line.
std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return line;
}

uint8_t LevelOfLine(std::string_view line) {
  line = line.substr(0, kLongestProgressLine);
  const size_t equals = line.find('=');
  const size_t at = equals == std::string_view::npos ? 0 : equals + 1;
  // Nothing where the level stands (an empty line, "X="): level 0.
  if (at >= line.size()) return 0;
  return static_cast<uint8_t>(static_cast<uint8_t>(line[at]) - '0');
}

// Through the file services' seam, like every file the program keeps.
// O_NONBLOCK: a FIFO of that name must not hold the start waiting for a
// writer; only a regular file is read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  const OwnedFile file(FileOps.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (file.Descriptor < 0 || FileOps.Stat(file.Descriptor, &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) return false;
  char buffer[1024];
  // Only the first two lines count; a file grown huge by mistake is not
  // read beyond its first mebibyte.
  while (text.size() < kLongestProgressFile) {
    const ssize_t got = FileOps.ReadAt(file.Descriptor, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (got < 0) return false;
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

constexpr int kFreshNameAttempts = 100;

// Saves of this process so far: a second save (a second session in one
// process) takes a name of its own too.
unsigned saves_made = 0;

// A new file beside `path` that only this save can have made,
// "<path>.new-<pid>-<n>": several trainers ending at once in one directory
// each write their own and never remove another's. O_EXCL refuses a name
// that is taken, which is then passed over and never touched: it may be
// another run's file, or a link to the table. `fresh` is its name.
int CreateFreshFile(const std::string& path, std::string& fresh) {
  for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
    fresh = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(saves_made++);
    const int file = FileOps.Create(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                    0666);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

// The text in a fresh file beside `path`, whole and on the disk; false
// (with nothing left beside `path`) when it could not be written.
bool WriteFreshFile(const std::string& path, const std::string& text, std::string& fresh) {
  OwnedFile file(CreateFreshFile(path, fresh));
  if (file.Descriptor < 0) return false;
  const bool written = WriteWholeAt(file.Descriptor, text.data(), text.size(), 0) == 0 &&
                       FileOps.Sync(file.Descriptor) == 0;
  if (file.Reset() == 0 && written) return true;
  FileOps.Unlink(fresh.c_str());
  return false;
}

}  // namespace

std::string ProgressBaseName(const std::string& table_name) {
  // The directories are no part of the table's name: "./vt.dbf" is vt, and
  // "x.y/a.dbf" and "x.z/b.dbf" are a and b, not both "x".
  const std::string_view file = LastPathComponent(table_name);
  return std::string(file.substr(0, file.find('.')));
}

ProgressLevels ParseProgressText(std::string_view text) {
  ProgressLevels levels{};
  levels.GermanToEsperanto = LevelOfLine(TakeLine(text));
  levels.EsperantoToGerman = LevelOfLine(TakeLine(text));
  return levels;
}

std::string FormatProgressText(const std::string& table_name, const ProgressLevels& levels) {
  const std::string base = ProgressBaseName(table_name);
  return base + "=" + std::to_string(levels.GermanToEsperanto) + "\r\n" + base + "=" +
         std::to_string(levels.EsperantoToGerman) + "\r\n";
}

void ReadProgressFile(const std::string& path) {
  LastLevel[kDirectionGermanToEsperanto] = 0;
  LastLevel[kDirectionEsperantoToGerman] = 0;
  std::string text;
  if (!ReadWholeFile(path, text)) return;
  const ProgressLevels levels = ParseProgressText(text);
  LastLevel[kDirectionGermanToEsperanto] = levels.GermanToEsperanto;
  LastLevel[kDirectionEsperantoToGerman] = levels.EsperantoToGerman;
}

bool WriteProgressFile(const std::string& table_name, const std::string& path) {
  const ProgressLevels levels{LastLevel[kDirectionGermanToEsperanto],
                              LastLevel[kDirectionEsperantoToGerman]};
  const std::string text = FormatProgressText(table_name, levels);
  // A run cut short (power loss, a killed process) must never leave a
  // half-written progress file: the new text replaces the old in one rename.
  std::string fresh;
  if (!WriteFreshFile(path, text, fresh)) return false;
  if (FileOps.Rename(fresh.c_str(), path.c_str()) == 0) return true;
  FileOps.Unlink(fresh.c_str());  // ours: created above
  return false;
}
