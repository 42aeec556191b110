// The file layout as found in the wild: header slack, missing end markers,
// deleted records, long names, and files that break the handle's limits.
#include "tests/table/table_test_util.h"

namespace {

const std::vector<WordPair> kPairs = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};

// Inserts `count` bytes of `fill` behind the descriptor terminator and
// raises the header length to match.
std::string WithHeaderSlack(std::string bytes, int count, char fill = '\0') {
  const uint16_t header_length = static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8);
  bytes.insert(header_length, std::string(count, fill));
  SetUInt16At(bytes, 8, static_cast<uint16_t>(header_length + count));
  return bytes;
}

TEST_F(TableTest, HeaderSlackBelow32BytesKeepsTheFieldCount) {
  for (int slack : {0, 1, 2, 31}) {
    SCOPED_TRACE(slack);
    OpenBytes(WithHeaderSlack(WordTableBytes(kPairs), slack, '\x55'));
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.FieldCount, 4);
    EXPECT_EQ(table_.DataStart, 32 + 4 * 32 + 1 + slack + 1);
    EXPECT_EQ(GetText(table_, "F1"), "domo" + std::string(36, ' '));
    GoToRecord(table_, 2);
    EXPECT_EQ(GetText(table_, "F21"), "9");
    CloseTable(table_);
  }
}

TEST_F(TableTest, HeaderSlackOf32BytesIsReadAsOneMoreDescriptor) {
  std::string slack(32, '\0');
  slack.replace(0, 4, "NOTO");
  slack[11] = 'C';
  slack[16] = 0;  // a field of length 0 still fits the record
  std::string bytes = WordTableBytes(kPairs);
  bytes.insert(32 + 4 * 32, slack);  // before the terminator: it is read as descriptor 5
  SetUInt16At(bytes, 8, 32 + 5 * 32 + 1);
  OpenBytes(bytes);
  EXPECT_EQ(TableStatus, 0);
  ASSERT_EQ(table_.FieldCount, 5);
  EXPECT_EQ(table_.Fields[4].Name, "NOTO");
  EXPECT_EQ(table_.Fields[4].Offset, 82);
  EXPECT_EQ(GetText(table_, "F12"), "3");
}

// FoxPro keeps 263 bytes behind the terminator (the name of its database
// container, then zeros): the fields end at the terminator, the records
// start after the area. A terminator followed by any other amount of
// header is read by the header length, as before.
TEST_F(TableTest, FieldsEndAtTheTerminatorBeforeFoxProsArea) {
  struct Case {
    int Area;    // header bytes behind the terminator
    int Fields;  // what the handle serves
  };
  const Case cases[] = {{263, 4}, {263 + 31, 4}, {262, 4 + 8}, {263 + 32, 4 + 9}, {0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("area of " + std::to_string(c.Area));
    std::string area(c.Area, '\0');
    const std::string container = "vortoj.dbc";
    if (c.Area > static_cast<int>(container.size())) area.replace(0, container.size(), container);
    std::string bytes = WordTableBytes(kPairs);
    bytes.insert(32 + 4 * 32 + 1, area);
    SetUInt16At(bytes, 8, static_cast<uint16_t>(32 + 4 * 32 + 1 + c.Area));
    OpenBytes(bytes);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.FieldCount, c.Fields);
    EXPECT_EQ(table_.DataStart, 32 + 4 * 32 + 1 + c.Area + 1);
    EXPECT_EQ(GetText(table_, "F1"), "domo" + std::string(36, ' '));
    GoToRecord(table_, 2);
    EXPECT_EQ(GetText(table_, "F21"), "9");
    CloseTable(table_);
  }
}

TEST_F(TableTest, MissingEndMarkerReportsShortReadWithTheDataComplete) {
  OpenBytes(BuildTableBytes(WordTableFields(), {{"domo", "Haus", "3", "4"}}, /*end_marker=*/false));
  EXPECT_EQ(TableStatus, kShortRead);
  EXPECT_EQ(GetText(table_, "F1"), "domo" + std::string(36, ' '));
  EXPECT_EQ(GetText(table_, "F21"), "4");
  // The byte beyond the file is zero, not left over from anything before.
  EXPECT_EQ(table_.RecordBuffer[table_.RecordLength - 1], 0);
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, kShortRead);
  EXPECT_EQ(GetText(table_, "F21"), "4");
}

TEST_F(TableTest, DeletedRecordsReadLikeLiveOnes) {
  OpenBytes(BuildTableBytes(WordTableFields(),
                            {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "2"}, {"tri", "drei", "3", "3"}},
                            true, /*deleted=*/{1, 2}));
  int visited = 0;
  FieldValue value{"", 0, false};
  EndOfTable = false;
  GoToRecord(table_, 1);
  while (!EndOfTable) {
    ++visited;
    GetValue(table_, "F12", value);
    EXPECT_EQ(value.Number, visited);
    NextRecord(table_);
  }
  EXPECT_EQ(visited, 3);
  GoToRecord(table_, 1);
  PutText(table_, "F2", "unu");
  GoToRecord(table_, 1);
  EXPECT_EQ(GetText(table_, "F2").substr(0, 3), "unu");
  CloseTable(table_);
  EXPECT_EQ(FileNow()[table_.DataStart - 1], '*');  // the flag is never touched
}

TEST_F(TableTest, ElevenCharacterNameIsReadAsItsFirstTen) {
  OpenBytes(BuildTableBytes({{"value_f_non", 'N', 3, 0}, {"NOMO", 'C', 4, 0}}, {{"12", "abc"}}));
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(table_.Fields[0].Name, "value_f_no");
  FieldValue value{"", 0, false};
  GetValue(table_, "value_f_non", value);
  EXPECT_EQ(value.Number, 12);
  EXPECT_EQ(GetText(table_, "NOMO"), "abc ");
}

TEST_F(TableTest, NameEndsAtItsFirstZeroByte) {
  std::string bytes = BuildTableBytes({{"K_PLZ", 'C', 3, 0}}, {{"abc"}});
  bytes.replace(32 + 6, 3, "ORT");  // leftovers behind the zero byte
  OpenBytes(bytes);
  EXPECT_EQ(table_.Fields[0].Name, "K_PLZ");
  EXPECT_EQ(GetText(table_, "K_PLZ"), "abc");
}

// A file that breaks a limit of the handle: what it breaks, and how.
struct Refusal {
  const char* what;
  std::string bytes;
};

std::vector<Refusal> RefusedFiles() {
  const std::string good = WordTableBytes(kPairs);
  std::vector<Refusal> cases;
  cases.push_back({"empty file", ""});
  cases.push_back({"header cut at 31 bytes", good.substr(0, 31)});
  std::string low = good;
  SetUInt16At(low, 8, 32);
  cases.push_back({"header length 32", low});
  SetUInt16At(low, 8, 0);
  cases.push_back({"header length 0", low});
  std::string negative = good;
  SetUInt32At(negative, 4, 0xFFFFFFFF);
  cases.push_back({"record count -1", negative});
  std::vector<FieldSpec> many;
  for (int i = 0; i < 51; ++i) many.push_back({"K" + std::to_string(i), 'C', 1, 0});
  cases.push_back({"51 fields", BuildTableBytes(many, {})});
  std::string wide = good;
  SetUInt16At(wide, 10, 82);  // the fields need 82 bytes behind the flag
  cases.push_back({"fields one byte longer than the record", wide});
  std::string zero_length = BuildTableBytes({}, {});
  SetUInt16At(zero_length, 10, 0);
  cases.push_back({"record length 0", zero_length});
  std::string huge = good;
  SetUInt16At(huge, 8, 0xFFFF);
  cases.push_back({"header length 65535", huge});
  // The descriptors the header claims are not all there.
  cases.push_back({"only the 32 header bytes", good.substr(0, 32)});
  cases.push_back({"file ends inside the last descriptor", good.substr(0, 32 + 3 * 32 + 31)});
  return cases;
}

TEST_F(TableTest, FilesBeyondTheLimitsAreRefusedAndLeftUnchanged) {
  for (const auto& c : RefusedFiles()) {
    SCOPED_TRACE(c.what);
    InstallFaults({});
    EndOfTable = false;
    OpenBytes(c.bytes);
    EXPECT_EQ(TableStatus, kNotATable);
    EXPECT_STRNE(TableRefusal, "");
    EXPECT_EQ(DescribeTableStatus(TableStatus).find(TableRefusal) == std::string::npos, false);
    EXPECT_LT(table_.TableFile, 0);
    EXPECT_EQ(Faults.closes, 1);  // the file was closed again
    EXPECT_EQ(table_.FieldCount, 0);
    EXPECT_EQ(table_.RecordCount, 0);
    EXPECT_TRUE(table_.RecordBuffer.empty());
    EXPECT_FALSE(EndOfTable);
    GoToRecord(table_, 1);
    EXPECT_EQ(GetText(table_, "F1"), "");
    PutText(table_, "F1", "x");
    AppendRecord(table_);
    PutText(table_, "F1", "x");
    CloseTable(table_);
    EXPECT_EQ(Faults.writes, 0);
    EXPECT_EQ(FileNow(), c.bytes);
  }
}

TEST_F(TableTest, DescriptorsReadInFullWithoutTheirTerminatorAreServed) {
  const std::string cut = WordTableBytes({}).substr(0, 32 + 4 * 32);
  OpenBytes(cut);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(table_.FieldCount, 4);
  EXPECT_EQ(table_.Fields[3].Name, "F21");
}

TEST_F(TableTest, FieldsFillingTheRecordExactlyAreAccepted) {
  std::vector<FieldSpec> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back({"K" + std::to_string(i), 'C', 1, 0});
  OpenBytes(BuildTableBytes(fifty, {{"a"}}));
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(table_.FieldCount, 50);
  EXPECT_EQ(GetText(table_, "K0"), "a");
  CloseTable(table_);
  OpenBytes(BuildTableBytes({}, {}));  // no fields, record length 1
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(table_.FieldCount, 0);
}

TEST_F(TableTest, CountBeyondTheFileShowsAsShortRead) {
  std::string bytes = WordTableBytes(kPairs);
  bytes.pop_back();                 // no end marker
  bytes.resize(bytes.size() - 40);  // and the last record cut inside F2
  SetUInt32At(bytes, 4, 3);         // a third record that is not there at all
  OpenBytes(bytes);
  EXPECT_EQ(TableStatus, 0);
  GoToRecord(table_, 2);
  EXPECT_EQ(TableStatus, kShortRead);
  EXPECT_EQ(GetText(table_, "F1"), "arbo" + std::string(36, ' '));
  EXPECT_EQ(GetText(table_, "F21"), std::string(1, '\0'));  // zero-filled, not record 1's 4
  GoToRecord(table_, 3);
  EXPECT_EQ(TableStatus, kShortRead);
  EXPECT_EQ(GetText(table_, "F1"), std::string(40, '\0'));
}

}  // namespace
