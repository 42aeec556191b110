#include "trainer/progress_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shell/shell_state.h"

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

bool ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[1024];
  ssize_t got;
  // Only the first two lines count; a file grown huge by mistake is not
  // read beyond its first mebibyte.
  while (text.size() < kLongestProgressFile && (got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

std::string ProgressBaseName(const std::string& table_name) {
  return table_name.substr(0, table_name.find('.'));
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
  const std::string fresh = path + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written && rename(fresh.c_str(), path.c_str()) == 0) return true;
  unlink(fresh.c_str());
  return false;
}
