#include "trainer/progress_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_replace.h"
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
  // half-written progress file: the new text replaces the old in one
  // rename. A directory that could not be synced afterwards still holds
  // the new file; the levels are a convenience, and not worth a warning
  // that the table's own sync does not give.
  std::string failure;
  return ReplaceFile({path, -1, "progress file"}, {text}, failure) != ReplaceOutcome::kNotReplaced;
}
