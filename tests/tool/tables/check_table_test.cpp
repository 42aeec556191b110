// What check finds in table files damaged on purpose, byte by byte.
#include "tool/tables/check_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/table_files.h"

namespace {

// A pair is the Esperanto word, the German word, and the levels for F12 and F21. The second pair
// has the levels 0 and 9, the two ends of the allowed range.
const std::vector<WordPair> kPairs = {{"hundo", "der Hund", "1", "2"}, {"kato", "die Katze", "0", "9"}};
// 32 bytes of header, four field descriptors of 32 bytes each and the terminator: 32 + 128 + 1 =
// 161. The terminator is thus at offset 160, and the first record starts at 161.
constexpr size_t kHeaderLength = 161;  // four fields
// One byte for the deletion flag, 40 for each word and one for each level: 1 + 40 + 40 + 1 + 1 =
// 83. Within a record F1 starts at 1, F2 at 41, F12 at 81 and F21 at 82; the damage cases below
// rely on these offsets.
constexpr size_t kRecordLength = 83;

// Numbers in a table header have their low byte first: 4000 is 0x0FA0 and is stored as A0 0F. The
// bytes are overwritten in place, so `at` and the byte after it must lie inside the string. Offset
// 8 holds the header length, offset 10 the record length.
void SetUInt16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
// Low byte first as well. Used for the record count at offset 4, where 0xFFFFFFFF is read back as
// -1.
void SetUInt32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The problems of a table file holding `bytes`, levels included when the
// words can be read.
std::vector<TableProblem> ProblemsOf(const std::string& bytes, int most_reported = 20) {
  const std::string path = ScratchDirectory() + "/tabelo.dbf";
  WriteFileBytes(path, bytes);
  ReadOnlyTable table;
  // Opening must succeed even for a file of 20 bytes: damage is no reason to refuse the file here
  // but something to be reported as a problem.
  EXPECT_TRUE(OpenReadOnlyTable(table, path));
  std::string code_page;
  LayoutJudgement judged;
  // Has to run before the search below, which takes the judgement filled in here.
  FindLayoutProblems(table, judged);
  std::vector<TableProblem> problems = FindTableProblems(table, judged, most_reported, code_page);
  CloseReadOnlyTable(table);
  // Compared after the table is closed, so that anything written on closing would be noticed too.
  EXPECT_EQ(ReadFileBytes(path), bytes) << "check changed the file";
  return problems;
}

// One line for each problem, so an empty text stands for a table without problems and a failed
// comparison shows all that was found.
std::string AllTexts(const std::vector<TableProblem>& problems) {
  std::string texts;
  for (const TableProblem& problem : problems) texts += problem.Text + "\n";
  return texts;
}

TEST(CheckTableTest, SoundTablesHaveNoProblems) {
  // Each call writes a fresh file: first a table of two records, then one without any, which is
  // sound too.
  EXPECT_EQ(AllTexts(ProblemsOf(WordTableBytes(kPairs))), "");
  EXPECT_EQ(AllTexts(ProblemsOf(WordTableBytes({}))), "");
  // Code page 437 named by any of its language drivers: its own letters are
  // no UTF-8. With none named, the only word is the note on how to mark it.
  for (const char driver : {'\x01', '\x1B', '\x0F'}) {
    SCOPED_TRACE(static_cast<int>(driver));
    // Holds 0xC3, which is a box-drawing sign in code page 437 and no letter. It brings no
    // complaint because the header names the code page.
    std::string bytes = WordTableBytes({{"verda", "gr\x81n", "1", "1"}, {"\xA3\xE1\x81", "\x84\xC3", "2", "2"}});
    bytes[29] = driver;
    EXPECT_EQ(AllTexts(ProblemsOf(bytes)), "");
  }
  // Code page 437 judged by the words of a table that names none.
  std::string bytes = WordTableBytes({{"verda", "gr\x81n", "1", "1"}, {"\xA3\xE1\x81", "\x84\xE1", "2", "2"}});
  // Byte 29 is the language driver, and 0 names no code page. The words of this table use just
  // letters of code page 437, ß (0xE1) in place of the box-drawing sign, so that they can settle
  // the question.
  bytes[29] = 0;
  const std::vector<TableProblem> problems = ProblemsOf(bytes);
  ASSERT_EQ(problems.size(), 1u) << AllTexts(problems);
  EXPECT_NE(problems[0].Text.find("--mark-cp437"), std::string::npos) << problems[0].Text;
  // Field names in lower case, as ogr2ogr and R keep them from a list's header, are the same names.
  std::string lower = WordTableBytes(kPairs);
  // The offsets are the first bytes of the four descriptors, where the names start, so F1 becomes
  // f1 and so on.
  for (const size_t at : {32u, 64u, 96u, 128u}) lower[at] = 'f';
  EXPECT_EQ(AllTexts(ProblemsOf(lower)), "");
  // Further fields, another order and wider level fields are all fine.
  const std::vector<FieldSpec> fields = {
      {"NOTO", 'C', 10, 0}, {"F21", 'N', 3, 0}, {"F2", 'C', 20, 0}, {"F1", 'C', 20, 0}, {"F12", 'N', 4, 1}};
  // The values follow the order of the fields, not that of the words: "9" goes to F21 and "2.0" to
  // F12, whose one decimal place is no fault. NOTO is a field that the check has to pass over.
  EXPECT_EQ(AllTexts(ProblemsOf(BuildTableBytes(fields, {{"x", "9", "Hund", "hundo", "2.0"}}))), "");
}

// One way to damage a table. `Text` is just a part of the message, so the cases do not depend on
// its full wording, and further problems may be reported beside the expected one.
struct DamageCase {
  const char* Name;                            // what is damaged
  std::function<void(std::string&)> Damage;    // applied to a sound two-record table
  ProblemKind Kind;                            // the problem it must give
  std::string Text;                            // part of that problem's text
};

// In a descriptor the name is at its start and the type at offset 11, so 64 + 11 is the type of
// F2. The header length stands for the number of fields: 32 * 51 + 33 = 1665 makes room for 51.
// With a record length of 82 the deletion flag leaves 81 bytes, one less than the 40 + 40 + 1 + 1
// that the fields take.
const DamageCase kDamageCases[] = {
    {"file shorter than a header", [](std::string& b) { b.resize(20); }, ProblemKind::kUnreadable,
     "20 bytes long, shorter than the 32-byte header"},
    {"header length below 33", [](std::string& b) { SetUInt16(b, 8, 20); }, ProblemKind::kUnreadable,
     "header length 20 is below 33"},
    {"header longer than the file", [](std::string& b) { SetUInt16(b, 8, 4000); }, ProblemKind::kUnreadable,
     "ends inside its 4000-byte header"},
    {"more than 50 fields", [](std::string& b) { SetUInt16(b, 8, 32 * 51 + 33); b.resize(32 * 51 + 40, ' '); },
     ProblemKind::kUnreadable, "51 fields, more than the 50"},
    {"negative record count", [](std::string& b) { SetUInt32(b, 4, 0xFFFFFFFF); }, ProblemKind::kUnreadable,
     "record count -1 is negative"},
    {"fields longer than the record", [](std::string& b) { SetUInt16(b, 10, 82); }, ProblemKind::kUnreadable,
     "the fields take 82 bytes, but the record length 82 leaves room for 81"},
    {"F1 missing", [](std::string& b) { b[32] = 'G'; }, ProblemKind::kUnreadable,
     "there is no field F1 (the Esperanto word)"},
    {"F2 of type N", [](std::string& b) { b[64 + 11] = 'N'; }, ProblemKind::kUnreadable,
     "F2 is of type \"N\", not \"C\""},
    {"F21 of type C", [](std::string& b) { b[128 + 11] = 'C'; }, ProblemKind::kUnreadable,
     "F21 is of type \"C\", not \"N\""},
    {"record count beyond the file", [](std::string& b) { SetUInt32(b, 4, 3); }, ProblemKind::kDamaged,
     "counts 3 records, but the file holds 2 whole records"},
    {"end marker missing", [](std::string& b) { b.pop_back(); }, ProblemKind::kNote,
     "end-of-file marker 0x1A is missing after the last record (it is optional"},
    {"a record more than counted", [](std::string& b) { SetUInt32(b, 4, 1); }, ProblemKind::kDamaged,
     "the header counts 1 record, but the file holds 2 whole records"},
    {"terminator missing", [](std::string& b) { b[160] = 0x0A; }, ProblemKind::kDamaged,
     "not ended by 0x0D (offset 160 holds 0x0A)"},
    {"version of another layout", [](std::string& b) { b[0] = static_cast<char>(0xF5); }, ProblemKind::kDamaged,
     "version byte is 0xF5, not dBASE III's 0x03 (nor 0x83 with a memo file, nor Visual FoxPro's 0x30)"},
    {"name without its zero byte", [](std::string& b) { b.replace(32 + 2, 9, "XXXXXXXXX"); },
     ProblemKind::kDamaged, "(\"F1XXXXXXXXX\") has no ending zero byte"},
    {"language driver of a code page without a name here", [](std::string& b) { b[29] = 0x7A; },
     ProblemKind::kDamaged, "is not known: header byte 29 (the language driver) is 0x7A, which names a code page "
                            "not known here, a code page that nelvas does not read; the trainer drills it, but "
                            "neither it nor the tool adds a word to it"},
    {"language driver of Windows Cyrillic", [](std::string& b) { b[29] = static_cast<char>(0xC9); },
     ProblemKind::kDamaged, "0xC9, which names Windows-1251 (Cyrillic)"},
    {"Windows-1252 in a table that names no code page", [](std::string& b) { b[29] = 0; b[kHeaderLength + 42] = '\xFC'; },
     ProblemKind::kDamaged, "its words are neither UTF-8 nor the letters of code page 437 (record 1)"},
    {"UTF-8 beside code page 437", [](std::string& b) { b[29] = 0; b.replace(kHeaderLength + 41, 5, "gr\xC3\xBCn");
                                                        // Turns the i of "die Katze" in record 2 into 0x81,
                                                        // which cannot stand alone in UTF-8. Record 1 holds
                                                        // a well-formed ü in UTF-8, so neither encoding fits
                                                        // both records. The five bytes of that word replace
                                                        // five others, which keeps the offsets valid.
                                                        b[kHeaderLength + kRecordLength + 42] = '\x81'; },
     ProblemKind::kDamaged, "its words hold UTF-8 beside bytes that are no UTF-8 (record 2): two encodings"},
    {"German word in UTF-8 in a table of 437", [](std::string& b) { b[29] = 1; b.replace(kHeaderLength + 41, 5, "gr\xC3\xBCn"); },
     ProblemKind::kWarning, "the words of record 1 hold UTF-8 bytes"},
    {"Esperanto word in UTF-8 in a table of 437", [](std::string& b) { b[29] = 1; b.replace(kHeaderLength + kRecordLength + 1, 4, "\xC4\x89i"); },
     ProblemKind::kWarning, "the words of record 2 hold UTF-8 bytes"},
    {"a record marked deleted", [](std::string& b) { b[kHeaderLength + kRecordLength] = '*'; },
     ProblemKind::kWarning, "1 record is marked deleted (flag \"*\"), record 2: the trainer drills them"},
    {"blank level", [](std::string& b) { b[kHeaderLength + 81] = ' '; }, ProblemKind::kBadLevel,
     "record 1: F12 is blank"},
    {"letter as level", [](std::string& b) { b[kHeaderLength + kRecordLength + 82] = 'x'; },
     ProblemKind::kBadLevel, "record 2: F21 holds \"x\", no number"},
    {"negative level", [](std::string& b) { b[kHeaderLength + 82] = '-'; }, ProblemKind::kBadLevel,
     "record 1: F21 holds \"-\", no number"},
};

// Only well-formed UTF-8 is taken for UTF-8: code page 437 bytes that look
// like an overlong form ("\xE0\x80\x80", αÇÇ) or a surrogate
// ("\xED\xA0\x80", φáÇ) are the glyphs they are.
TEST(CheckTableTest, MalformedUtf8FormsAreNoUtf8) {
  std::string bytes = WordTableBytes({{"\xE0\x80\x80", "\xED\xA0\x80", "1", "1"}});
  // With code page 437 named, words that hold UTF-8 would bring a warning, as the damage cases
  // show. No problem at all therefore means that these bytes were not taken for UTF-8.
  bytes[29] = '\x01';
  EXPECT_EQ(AllTexts(ProblemsOf(bytes)), "");
}

TEST(CheckTableTest, BytesAfterTheMarkerWhereTheCountedRecordsEndAreNoRecords) {
  std::string bytes = WordTableBytes(kPairs);
  SetUInt32(bytes, 4, 1);
  // Offset 161 + 83 = 244, where the deletion flag of record 2 was. The marker here makes the
  // difference: with the same count of 1 but the flag still in place, the damage cases expect the
  // file to be reported as holding 2 whole records.
  bytes[kHeaderLength + kRecordLength] = 0x1A;  // a stale record 2 after the marker
  EXPECT_EQ(AllTexts(ProblemsOf(bytes)), "");
}

TEST(CheckTableTest, DamagedTablesNameWhatIsWrong) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each case, since the damage changes the bytes and must not carry over.
    std::string bytes = WordTableBytes(kPairs);
    c.Damage(bytes);
    const std::vector<TableProblem> problems = ProblemsOf(bytes);
    bool found = false;
    for (const TableProblem& problem : problems) {
      // Kind and text must belong to the same problem; the right text under another kind does not
      // count.
      found = found || (problem.Kind == c.Kind && problem.Text.find(c.Text) != std::string::npos);
    }
    EXPECT_TRUE(found) << AllTexts(problems);
  }
}

TEST(CheckTableTest, LevelsOutsideZeroToNineAreFound) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 0},
                                         {"F21", 'N', 3, 1}};
  // 9.4 passes and 9.6 does not, which fits rounding to the nearest level: 9 is allowed, 10 is
  // not. "-.4" passes in the same way as level 0. "1 " is stored as " 1 " in its field of three,
  // and the blank behind the digit makes it no number.
  const std::vector<std::vector<std::string>> records = {
      {"a", "b", "10", "9.4"}, {"c", "d", "-1", "9.6"}, {"e", "f", "0", "0.0"}, {"g", "h", "1 ", "-.4"}};
  // The whole text is compared, so the order counts too: by record, and F12 before F21 within
  // record 2. Record 3 must not appear.
  EXPECT_EQ(AllTexts(ProblemsOf(BuildTableBytes(fields, records))),
            "record 1: F12 holds \"10\", outside the levels 0 to 9\n"
            "record 2: F12 holds \"-1\", outside the levels 0 to 9\n"
            "record 2: F21 holds \"9.6\", outside the levels 0 to 9\n"
            "record 4: F12 holds \" 1 \", no number (the trainer counts it as level 0)\n");
}

TEST(CheckTableTest, ManyBadLevelsAreCountedBeyondTheReportedOnes) {
  // 15 records with two blank levels each make 30 bad levels. 20 are reported one by one and the
  // other 10 in a closing line, which gives 21 problems.
  const std::vector<WordPair> blanks(15, WordPair{"a", "b", " ", " "});
  const std::vector<TableProblem> problems = ProblemsOf(WordTableBytes(blanks), 20);
  ASSERT_EQ(problems.size(), 21u);
  EXPECT_EQ(problems.back().Text, "and 10 more level fields that hold no level 0 to 9");
}

TEST(CheckTableTest, ManyDeletedRecordsAreNamedUpToTheLimitAndCounted) {
  std::vector<int> deleted;
  // Records 1 to 7 of the 8 are marked, so record 8 is the one that is not.
  for (int k = 1; k <= 7; ++k) deleted.push_back(k);
  const std::string bytes =
      BuildTableBytes(WordTableFields(), std::vector<std::vector<std::string>>(8, {"a", "b", "1", "1"}), true, deleted);
  // Unlike bad levels, deleted records share a single problem, and the limit bounds the record
  // numbers it names: with 3, the seven become "1, 2, 3 and 4 more".
  EXPECT_EQ(AllTexts(ProblemsOf(bytes, 3)),
            "7 records are marked deleted (flag \"*\"), records 1, 2, 3 and 4 more: the trainer drills them like "
            "the others, other programs hide them\n");
}

TEST(CheckTableTest, RecordsBeyondTheFileAreNotReadForLevels) {
  std::string bytes = WordTableBytes(kPairs);
  // The count claims 98 records that are not there. The search for levels must stop at the 2 whole
  // ones; going by the count it would run past the end of the file and add problems beside the one
  // expected.
  SetUInt32(bytes, 4, 100);
  const std::vector<TableProblem> problems = ProblemsOf(bytes);
  EXPECT_EQ(AllTexts(problems), "the header counts 100 records, but the file holds 2 whole records\n");
}

}  // namespace

namespace {

// The control-byte problems of a table of the pairs `pairs`.
std::vector<TableProblem> ControlBytesOf(const std::vector<WordPair>& pairs, int most_reported = 20) {
  // Goes straight to the search through the records, without the judgement of the layout that
  // ProblemsOf makes first. The tables given here have a sound layout.
  const std::string path = ScratchDirectory() + "/tabelo.dbf";
  const std::string bytes = WordTableBytes(pairs);
  WriteFileBytes(path, bytes);
  ReadOnlyTable table;
  EXPECT_TRUE(OpenReadOnlyTable(table, path));
  std::vector<TableProblem> found;
  FindAllRecordProblems(table, most_reported, found);
  CloseReadOnlyTable(table);
  EXPECT_EQ(ReadFileBytes(path), bytes) << "check changed the file";
  std::vector<TableProblem> problems;
  for (const TableProblem& problem : found) {
    // The search can report other kinds as well; they are left out so that the tests can count the
    // problems of control bytes alone.
    if (problem.Kind == ProblemKind::kControlByte) problems.push_back(problem);
  }
  return problems;
}

TEST(CheckTableTest, WordsWithControlBytesAreReportedByRecordAndField) {
  struct Case {
    const char* Name;
    WordPair Pair;      // stored as record 2, after a sound pair
    std::string Text;   // the problem, empty for none
  };
  // A message shows a control byte as the picture code page 437 has for it: 0x0D as ♪, 0x07 as •,
  // 0x1B as ← and 0x7F as ⌂. The zero byte appears as a blank, and its word needs an explicit
  // length so as not to end there. Bytes from 0x80 on are letters and bring no problem.
  const Case cases[] = {
      {"carriage return", {"Note\rviel", "x", "1", "1"},
       "record 2: F1 \"Note♪viel\" holds the control byte 0x0D, which the trainer's screens act on instead of "
       "showing it"},
      {"bell in German", {"x", "Glocke\a", "1", "1"}, "record 2: F2 \"Glocke•\" holds the control byte 0x07"},
      {"escape", {"\x1b[2J", "x", "1", "1"}, "record 2: F1 \"←[2J\" holds the control byte 0x1B"},
      {"delete", {"x", "a\x7f", "1", "1"}, "record 2: F2 \"a⌂\" holds the control byte 0x7F"},
      {"zero byte", {std::string("a\0b", 3), "x", "1", "1"}, "record 2: F1 \"a b\" holds the control byte 0x00"},
      {"letters of the upper half", {"^cevalo", "M\x84" "dchen \xE1", "1", "1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string texts = AllTexts(ControlBytesOf({{"hundo", "Hund", "1", "1"}, c.Pair}));
    // Just the start of the message is compared, as long as the expected text.
    EXPECT_EQ(texts.empty() ? "" : texts.substr(0, c.Text.size()), c.Text) << texts;
    // Needed beside the comparison above, which an empty expected text would pass whatever was
    // found. Counting the lines makes sure that a sound word gives none and a bad one exactly one.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), '\n'), c.Text.empty() ? 0 : 1) << texts;
  }
}

TEST(CheckTableTest, ControlBytesBeyondTheReportedAreCounted) {
  // Five records with two bad words each make 10. With a limit of 3 the problems are F1 and F2 of
  // record 1, F1 of record 2, and a line for the 7 others. The tab counts as a control byte like
  // the bell.
  const std::vector<WordPair> pairs(5, {"a\tb", "c\ad", "1", "1"});
  const std::vector<TableProblem> problems = ControlBytesOf(pairs, 3);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[2].Text.substr(0, 13), "record 2: F1 ");
  EXPECT_EQ(problems[3].Text, "and 7 more words that hold a control byte");
}

}  // namespace

namespace {

// A table without the end-of-file marker is sound: R and pyshp never write
// it, and every reader goes by the count. check notes it and finds nothing
// wrong.
TEST(CheckTableTest, MissingEndMarkerIsANoteOnly) {
  std::string bytes = WordTableBytes(kPairs);
  // Removes the marker 0x1A, the last byte of the table; the records themselves stay whole.
  bytes.pop_back();
  const std::vector<TableProblem> problems = ProblemsOf(bytes);
  ASSERT_EQ(problems.size(), 1u) << AllTexts(problems);
  EXPECT_EQ(problems[0].Kind, ProblemKind::kNote);
  // A note is below a warning, so neither question is answered with yes when it stands alone.
  EXPECT_FALSE(HasProblemBeyondNotes(problems));
  EXPECT_FALSE(HasProblemBeyondWarnings(problems));
  // Overwrites the deletion flag of record 2 at offset 244.
  bytes[kHeaderLength + kRecordLength] = '*';  // a warning beside the note is something wrong
  EXPECT_TRUE(HasProblemBeyondNotes(ProblemsOf(bytes)));
}

// FoxPro's 263 bytes behind the terminator are no fields: the four word
// fields are all there is, and nothing is wrong.
TEST(CheckTableTest, FoxProAreaBehindTheTerminatorIsNoField) {
  std::string bytes = WordTableBytes(kPairs);
  std::string area(263, '\0');
  // Replaces 13 bytes by 13, so the area keeps its length of 263.
  area.replace(0, 13, "northwind.dbc");
  // Goes in right behind the terminator at offset 160 and pushes the records back by 263 bytes.
  bytes.insert(kHeaderLength, area);
  // The header length must grow with it to 161 + 263 = 424, because it tells where the first
  // record starts. Taken alone, that length would have room for (424 - 33) / 32 = 12 descriptors,
  // although there are four.
  SetUInt16(bytes, 8, static_cast<uint16_t>(kHeaderLength + area.size()));
  EXPECT_EQ(AllTexts(ProblemsOf(bytes)), "");
  // Opened once more here because ProblemsOf gives back the problems and not the layout, whose
  // fields and area are checked below.
  const std::string path = ScratchDirectory() + "/vulpo.dbf";
  WriteFileBytes(path, bytes);
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path));
  EXPECT_EQ(table.Layout.Fields.size(), 4u);
  EXPECT_EQ(table.Layout.AreaAfterTerminator, 263u);
  CloseReadOnlyTable(table);
}

}  // namespace
