// The one judgement of a table's layout: which flaws keep a table from being
// served, a list given as a table, and the judgement from one consistent
// look at a file that an import changes while it is judged.
#include "pairs/table_judgement.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/table/table_test_util.h"

namespace {

const std::vector<WordPair> kPairs = {{"hundo", "der Hund", "1", "2"}, {"kato", "die Katze", "0", "9"}};
constexpr size_t kHeaderLength = 161;  // four fields
constexpr size_t kRecordLength = 83;

// The judgement of a file holding `bytes`.
LayoutJudgement JudgedBytes(const std::string& bytes) {
  const std::string path = ScratchDirectory() + "/tabelo.dbf";
  WriteFileBytes(path, bytes);
  ReadOnlyTable table;
  EXPECT_TRUE(OpenReadOnlyTable(table, path));
  LayoutJudgement judged;
  EXPECT_EQ(JudgeTableLayout(table.File.Descriptor, judged), 0);
  CloseReadOnlyTable(table);
  return judged;
}

struct ServingCase {
  const char* Name;         // what the file holds
  std::string Bytes;        // the file
  std::string Why;          // the reason it is not served, empty when it is
};

std::string WithCount(std::string bytes, uint32_t count) {
  SetUInt32At(bytes, 4, count);
  return bytes;
}

TEST(TableJudgementTest, TheFirstFlawKeepingATableFromServiceIsItsReason) {
  const std::string table = WordTableBytes(kPairs);
  std::string no_f1 = table;
  no_f1[32] = 'G';
  std::string no_level = table;
  no_level[96] = 'G';
  std::string foreign_version = table;
  foreign_version[0] = static_cast<char>(0xF5);
  std::string empty_without_marker = WordTableBytes({});
  ASSERT_EQ(empty_without_marker.size(), kHeaderLength + 1);
  empty_without_marker.pop_back();
  const ServingCase cases[] = {
      {"a sound table", table, ""},
      {"no F1", no_f1, "there is no field F1 (the Esperanto word)"},
      {"no F12: served, its words count on no level", no_level, ""},
      {"a version byte of another program: served", foreign_version, ""},
      {"a count beyond the records", WithCount(table, 3),
       "the header counts 3 records, but the file holds 2 whole records; nelvas-table check \"t\" tells more, "
       "nelvas-table repair \"t\" sets the count to the records the file holds"},
      {"a count short of the records", WithCount(table, 1), "the header counts 1 record, but the file holds 2 whole records"},
      {"more records than the trainer counts", WithCount(table, 70000),
       "the table holds 70000 records, more than the 65535 that the trainer counts; nelvas-table check \"t\" tells more"},
      {"a header cut short", table.substr(0, 100), "the file is 100 bytes long and ends inside its 161-byte header"},
      {"no records and no end marker, as pyshp and R write it: served", empty_without_marker, ""},
      {"a list of words", "Esperanto,Deutsch\nhundo,der Hund\nkato,die Katze\n",
       "this is a list, not a table: \"nelvas-table import TABLE LIST\" brings it in"},
      {"a tab-separated list", "Esperanto\tDeutsch\nhundo\tder Hund\n",
       "this is a list, not a table: \"nelvas-table import TABLE LIST\" brings it in"},
      {"a spreadsheet's zip archive", std::string("PK\x03\x04", 4) + std::string(60, '\x01'),
       "this is a list, not a table: \"nelvas-table import TABLE LIST\" brings it in"},
      {"a list in UTF-16", std::string("\xFF\xFE", 2) + std::string("h\0u\0n\0d\0o\0", 10),
       "this is a list, not a table: \"nelvas-table import TABLE LIST\" brings it in"},
  };
  for (const ServingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const LayoutJudgement judged = JudgedBytes(c.Bytes);
    const std::string why = WhyNotServed(judged, "\"t\"");
    if (c.Why.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why.substr(0, c.Why.size()), c.Why);
    }
  }
}

// An import beside the judgement: the first time the byte after the
// records is read, another program has just appended a record and counted
// it. The byte read is then that record's flag, a blank.
std::string beside_path;
bool appended = false;

ssize_t ReadWhileAnImportAppends(int file, void* buffer, size_t count, off_t position) {
  if (count == 1 && !appended) {
    appended = true;
    std::string bytes = ReadFileBytes(beside_path);
    const std::string record = bytes.substr(kHeaderLength, kRecordLength);
    bytes.pop_back();  // the marker
    bytes += record + "\x1A";
    SetUInt32At(bytes, 4, 3);
    const int other = ::open(beside_path.c_str(), O_WRONLY);
    EXPECT_EQ(::pwrite(other, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(other);
  }
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}

TEST(TableJudgementTest, AFileChangedWhileItIsJudgedIsJudgedAgainFromANewLook) {
  beside_path = ScratchDirectory() + "/tabelo.dbf";
  WriteFileBytes(beside_path, WordTableBytes(kPairs));
  appended = false;
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, beside_path));
  FileOps.ReadAt = ReadWhileAnImportAppends;
  LayoutJudgement judged;
  const int16_t status = JudgeTableLayout(table.File.Descriptor, judged);
  ResetSeam();
  CloseReadOnlyTable(table);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(appended);
  std::string found;
  for (const TableProblem& problem : judged.Problems) found += problem.Text + "\n";
  EXPECT_EQ(found, "") << "a sound table called broken for bytes read at two moments";
  EXPECT_EQ(judged.Layout.RecordCount, 3);
}

// A writer that changes the header and changes it back between the two
// looks: the header read for the layout, the second read from its start,
// counts 3 records where the looks before and after count 2.
int reads_from_the_start = 0;

ssize_t ReadWhileTheHeaderChangesAndChangesBack(int file, void* buffer, size_t count, off_t position) {
  const ssize_t got = kPosixFileOps.ReadAt(file, buffer, count, position);
  if (position == 0 && ++reads_from_the_start == 2 && got >= 8) static_cast<uint8_t*>(buffer)[4] = 3;
  return got;
}

TEST(TableJudgementTest, AHeaderReadBetweenTwoAgreeingLooksIsReadAgainWhenItDiffersFromThem) {
  const std::string path = ScratchDirectory() + "/tabelo.dbf";
  WriteFileBytes(path, WordTableBytes(kPairs));
  reads_from_the_start = 0;
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path));
  FileOps.ReadAt = ReadWhileTheHeaderChangesAndChangesBack;
  LayoutJudgement judged;
  const int16_t status = JudgeTableLayout(table.File.Descriptor, judged);
  ResetSeam();
  CloseReadOnlyTable(table);
  ASSERT_EQ(status, 0);
  EXPECT_GT(reads_from_the_start, 2);
  EXPECT_EQ(judged.Layout.RecordCount, 2);
  EXPECT_EQ(WhyNotServed(judged, "\"t\""), "");
}

}  // namespace
