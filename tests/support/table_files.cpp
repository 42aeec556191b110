/*
 * Turns field specs and rows of text into the bytes of a whole table file, then puts such bytes on
 * disk where a test can open or compare them. The byte builders work in memory only; the file
 * helpers write and read those strings unchanged. OpenWordTable runs the whole chain: pairs become
 * bytes, the bytes a file in a new scratch directory, and the file the open TheTable. Scratch
 * directories and word lists share one parent directory named after the process, so test processes
 * running side by side keep apart.
 */
#include "tests/support/table_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "trainer/level_statistics.h"
#include "shell/shell_state.h"

namespace {

// Overwrites bytes already there, lowest first, so the string must reach to at + width; 161 in two
// bytes gives A1 00. Higher bytes that do not fit the width are dropped.
void PutLE(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Padded(const std::string& value, const FieldSpec& field) {
  // Cutting to the field's length first keeps the subtraction below from wrapping around.
  std::string text = value.substr(0, field.Length);
  const size_t fill = field.Length - text.size();
  if (field.Type == 'N') return std::string(fill, ' ') + text;
  return text + std::string(fill, ' ');
}

}  // namespace

std::vector<FieldSpec> WordTableFields(int word_width) {
  const auto width = static_cast<uint8_t>(word_width);
  return {{"F1", 'C', width, 0}, {"F2", 'C', width, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
}

std::string BuildTableBytes(const std::vector<FieldSpec>& fields,
                            const std::vector<std::vector<std::string>>& records, bool end_marker,
                            const std::vector<int>& deleted) {
  uint32_t record_length = 1;
  for (const auto& f : fields) record_length += f.Length;
  // With the four fields of a word table: 32 + 4 * 32 + 1 = 161, and a record of 1 + 40 + 40 + 1 +
  // 1 = 83 bytes.
  const uint32_t header_length = 32 + 32 * fields.size() + 1;
  std::string bytes(32, '\0');
  bytes[0] = 3;
  bytes[1] = 99;
  bytes[2] = 1;
  bytes[3] = 1;
  // Deleted records count too: they stay in the file, only flagged.
  PutLE(bytes, 4, records.size(), 4);
  PutLE(bytes, 8, header_length, 2);
  PutLE(bytes, 10, record_length, 2);
  for (const auto& f : fields) {
    std::string descriptor(32, '\0');
    // Replaces as many bytes as it puts in, so the descriptor stays 32 long and a shorter name is
    // followed by zeros.
    descriptor.replace(0, std::min<size_t>(f.Name.size(), 11), f.Name.substr(0, 11));
    descriptor[11] = f.Type;
    descriptor[16] = static_cast<char>(f.Length);
    descriptor[17] = static_cast<char>(f.Decimals);
    bytes += descriptor;
  }
  bytes += '\x0D';
  // A flag per record, looked up instead of searched for: a table of
  // 65,535 records with many deleted took most of a test's time otherwise.
  std::vector<bool> is_deleted(records.size() + 1, false);
  for (int k : deleted) {
    if (k >= 1 && static_cast<size_t>(k) <= records.size()) is_deleted[k] = true;
  }
  bytes.reserve(header_length + records.size() * record_length + 1);
  for (size_t r = 0; r < records.size(); ++r) {
    bytes += is_deleted[r + 1] ? '*' : ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      // A record with fewer values than fields gets blanks for the rest.
      bytes += Padded(i < records[r].size() ? records[r][i] : "", fields[i]);
    }
  }
  if (end_marker) bytes += '\x1A';
  return bytes;
}

std::string WordTableBytes(const std::vector<WordPair>& pairs) {
  std::vector<std::vector<std::string>> records;
  for (const auto& p : pairs) records.push_back({p.Esperanto, p.German, p.LevelDE, p.LevelED});
  return BuildTableBytes(WordTableFields(), records);
}

std::string ScratchDirectory() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "nelvas";
  for (char& c : name) {
    // Parameterized tests have slashes in their names, which would nest directories.
    if (c == '/') c = '_';
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("nelvas-test-" + std::to_string(getpid())) / name;
  // A second call within the same test therefore deletes what the first one's directory held.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

OwnedFile OpenListBytes(const std::string& bytes) {
  // Beside the tests' scratch directories, never in one: making one anew
  // would empty it of the test's table.
  static int lists = 0;
  const auto directory = std::filesystem::temp_directory_path() / ("nelvas-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string path = (directory / ("list-" + std::to_string(++lists) + ".csv")).string();
  WriteFileBytes(path, bytes);
  OwnedFile list(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // An ASSERT cannot be used in a function that returns a value, so a failed opening is recorded
  // and the list is returned all the same.
  EXPECT_GE(list.Descriptor, 0) << "opening " << path;
  return list;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string OpenWordTable(const std::vector<WordPair>& pairs, const std::string& name) {
  const std::string path = ScratchDirectory() + "/" + name;
  WriteFileBytes(path, WordTableBytes(pairs));
  OpenTable(TheTable, path);
  EXPECT_EQ(TableStatus, 0) << "opening " << path;
  CountLevels();
  return path;
}
