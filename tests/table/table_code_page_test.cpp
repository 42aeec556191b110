// The code page of a table file as judged from what it holds: byte 29, the
// .cpg file beside it, its words; and what the handle keeps of it.
#include "table/table_code_page.h"

#include "tests/table/table_test_util.h"

namespace {

struct FileCase {
  const char* Name;        // what the case shows
  uint8_t Driver;          // header byte 29
  const char* Cpg;         // the .cpg file beside the table, nullptr for none
  std::string German;      // the German word of the one pair
  CodePage Page;           // the page judged
};

const FileCase kFileCases[] = {
    {"ogr2ogr's 1252", 0x57, nullptr, "die Gr\xF6\xDF" "e", CodePage::kWindows1252},
    {"the trainer's 437", 0x01, "UTF-8", "die Gr\x94\xE1" "e", CodePage::kCodePage437},
    {"GDAL's UTF-8 with its .cpg", 0x00, "UTF-8\n", "die Gr\xC3\xB6\xC3\x9F" "e", CodePage::kUtf8},
    {"R's UTF-8 without one", 0x00, nullptr, "die Gr\xC3\xB6\xC3\x9F" "e", CodePage::kUtf8},
    {"an unmarked 437", 0x00, nullptr, "die Gr\x94\xE1" "e", CodePage::kCodePage437},
    {"an unmarked 1252", 0x00, nullptr, "die Gr\xF6\xDF" "e", CodePage::kUnknown},
};

TEST_F(TableTest, CodePageIsJudgedFromByteTwentyNineTheCpgAndTheWords) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.Name);
    if (table_.TableFile >= 0) CloseTable(table_);
    std::string bytes = WordTableBytes({{"domo", "Haus", "1", "1"}, {"grando", c.German, "1", "1"}});
    bytes[kLanguageDriverAt] = static_cast<char>(c.Driver);
    std::filesystem::remove(directory_ + "/table.cpg");
    if (c.Cpg) WriteFileBytes(directory_ + "/table.cpg", c.Cpg);
    OpenBytes(bytes);
    CodePageJudgement judged;
    ASSERT_EQ(JudgeTableCodePage(table_, path_, judged), 0);
    EXPECT_EQ(judged.Page, c.Page);
    EXPECT_EQ(table_.WordCodePage, c.Page);
    // The judgement leaves the current record where it was.
    EXPECT_EQ(table_.CurrentRecord, 1);
    EXPECT_EQ(GetText(table_, "F2").substr(0, 4), "Haus");
  }
}

TEST_F(TableTest, TheLayoutAsFoundIsJudgedAlike) {
  std::string bytes = WordTableBytes({{"domo", "die Gr\xC3\xB6\xC3\x9F" "e", "1", "1"}});
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  CodePageJudgement judged;
  ASSERT_EQ(JudgeCodePageOfFile(table.File.Descriptor, table.Layout, table.Path, judged), 0);
  EXPECT_EQ(judged.Page, CodePage::kUtf8);
  EXPECT_EQ(judged.Basis, CodePageBasis::kWords);
  CloseReadOnlyTable(table);
}

TEST(CpgFileTest, TheCpgLiesBesideTheTable) {
  EXPECT_EQ(CpgFileBeside("vortoj.dbf"), "vortoj.cpg");
  EXPECT_EQ(CpgFileBeside("dir/VORTOJ.DBF"), "dir/VORTOJ.CPG");
  EXPECT_EQ(CpgFileBeside("x.y/vortoj"), "x.y/vortoj.cpg");
  EXPECT_EQ(CpgFileBeside("a.b.dbf"), "a.b.cpg");
}

TEST_F(TableTest, AFailedReadOfTheWordsLeavesCodePage437) {
  std::string bytes = WordTableBytes({{"domo", "die Gr\xF6\xDF" "e", "1", "1"}});
  bytes[kLanguageDriverAt] = 0;
  OpenBytes(bytes);
  FaultPlan plan;
  plan.fail_read = 2;  // the byte is read, the words are not
  InstallFaults(plan);
  CodePageJudgement judged;
  EXPECT_NE(JudgeTableCodePage(table_, path_, judged), 0);
  RemoveFaults();
  EXPECT_EQ(table_.WordCodePage, CodePage::kCodePage437);
}

}  // namespace
