// Fuzz target: arbitrary bytes as the progress file, read from a scratch
// file and as text, and the file written again for a table name taken from
// the input.
//
// Beyond what the sanitizers see, it checks that:
//   - the file read gives the levels its text gives;
//   - writing the levels 0 to 9 for a name without "=" and line breaks,
//     shorter than the part of a line that is read, and reading them back
//     gives the same levels, and leaves no file beside it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "trainer/progress_file.h"
#include "shell/shell_state.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_progress_file: %s\n", what);
  std::abort();
}

std::string ScratchDirectory() {
  static const std::string directory = [] {
    const char* base = std::getenv("NELVAS_FUZZ_SCRATCH");
    std::string pattern = std::string(base ? base : "/tmp") + "/nelvas-fuzz-progress-XXXXXX";
    Expect(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    return pattern;
  }();
  return directory;
}

// A base name that reads back: no "=" or line break in it, and short
// enough that the "=" and the digit after it lie within the part of a line
// that is read.
bool ReadsBack(std::string_view base) {
  return base.find_first_of("=\r\n") == std::string_view::npos && base.size() + 2 <= kLongestProgressLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchDirectory() + "/nelvas.log";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  const ProgressLevels from_text = ParseProgressText(text);
  ReadProgressFile(path);
  Expect(LastLevel[kDirectionGermanToEsperanto] == from_text.GermanToEsperanto &&
             LastLevel[kDirectionEsperantoToGerman] == from_text.EsperantoToGerman,
         "the file gives other levels than its text");
  const std::string name = text.substr(0, text.find('\n'));
  if (!ReadsBack(ProgressBaseName(name)) || from_text.GermanToEsperanto > 9 || from_text.EsperantoToGerman > 9) return 0;
  Expect(WriteProgressFile(name, path), "the progress file cannot be written");
  Expect(access((path + ".new").c_str(), F_OK) != 0, "a file was left beside the progress file");
  LastLevel[kDirectionGermanToEsperanto] = LastLevel[kDirectionEsperantoToGerman] = 200;
  ReadProgressFile(path);
  Expect(LastLevel[kDirectionGermanToEsperanto] == from_text.GermanToEsperanto &&
             LastLevel[kDirectionEsperantoToGerman] == from_text.EsperantoToGerman,
         "the levels written do not read back");
  return 0;
}
