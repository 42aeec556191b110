// Word lists as people have them, imported into a table: each case gives the
// list's bytes and the records it leaves in the file, byte for byte.
#include <gtest/gtest.h>


#include "tests/table/table_test_util.h"
#include "tool/imports/import_list.h"
#include "tool/access/table_writer.h"

namespace {

constexpr size_t kHeaderLength = 161;
constexpr size_t kRecordLength = 83;  // flag, F1 40, F2 40, F12 1, F21 1

std::string Field(const std::string& text, size_t width = 40) { return text + std::string(width - text.size(), ' '); }

// A record as the file holds it, deletion flag first.
std::string Record(const std::string& esperanto, const std::string& german, const std::string& levels = "11",
                   char flag = ' ') {
  return flag + Field(esperanto) + Field(german) + levels;
}

struct ListCase {
  const char* Name;                  // what the case shows
  std::string List;                  // the list's bytes
  ListOptions Options;               // what the command line said
  std::vector<std::string> Records;  // the records the table holds afterwards
  std::string Reports;               // what the import reports, exactly
};

ListOptions Options(void (*change)(ListOptions&)) {
  ListOptions options;
  change(options);
  return options;
}

const ListCase kListCases[] = {
    {"semicolon list whose first line also holds a comma",
     "\xC4\x89" "evalo;das Pferd, der Gaul\nhundo;der Hund\n", {},
     {Record("^cevalo", "das Pferd, der Gaul"), Record("hundo", "der Hund")}, ""},
    {"sep= statement of a spreadsheet", "sep=;\r\nEsperanto;Deutsch\r\nkato;die Katze, die Mieze\r\n", {},
     {Record("kato", "die Katze, die Mieze")}, ""},
    {"--separator decides", "a;b,c\n", Options([](ListOptions& o) { o.Dialect.Separator = ','; }),
     {Record("a;b", "c")}, ""},
    {"header of a table saved by a spreadsheet",
     "\"F1,C,40\",\"F2,C,40\",\"F12,N,1,0\",\"F21,N,1,0\"\nhundo,der Hund,2,3\n", {},
     {Record("hundo", "der Hund", "23")}, ""},
    {"flash-card export with HTML and tags",
     "#separator:tab\n#html:true\n#tags column:3\n"
     "hundo\tder Hund<br>die H&uuml;ndin\tbestoj\n"
     "<b>kato</b>\t<div>die Katze</div>\tbestoj hejmo\n",
     {},
     {Record("hundo", "der Hund; die H\x81ndin"), Record("kato", "die Katze")}, ""},
    {"columns beyond the pair and its levels", "unu,eins,1,2,x\ndu,zwei,3,4,y,z\ntri,drei\n", {},
     {Record("unu", "eins", "12"), Record("du", "zwei", "34"), Record("tri", "drei")},
     "listo.csv: 2 lines hold more columns than the pair and its levels; those columns were not imported "
     "(--columns says which column is what)\n"},
    {"--columns says which is which", "die Katze,kato,bestoj,5\n",
     Options([](ListOptions& o) { o.Dialect.Columns = {ColumnRole::kGerman, ColumnRole::kEsperanto,
                                                       ColumnRole::kIgnored, ColumnRole::kLevelED}; }),
     {Record("kato", "die Katze", "15")}, ""},
    {"x-system converted", "cxevalo,das Pferd\nauxto,das Auto\n",
     Options([](ListOptions& o) { o.Words.XSystem = true; }),
     {Record("^cevalo", "das Pferd"), Record("a\xA3" "to", "das Auto")}, ""},
    {"x-system stores nothing without --as-written", "cxevalo,das Pferd\nsxipo,das Schiff\nhundo,taxi\n", {}, {},
     ""},
    {"x-system left as written, with one hint", "cxevalo,das Pferd\nsxipo,das Schiff\nhundo,taxi\n",
     Options([](ListOptions& o) {
       o.AsWritten = true;
       o.Operands = {"t.dbf", "listo.csv"};
     }),
     {Record("cxevalo", "das Pferd"), Record("sxipo", "das Schiff"), Record("hundo", "taxi")},
     "listo.csv: 2 Esperanto words are written in the x-system (cx, gx, hx, jx, sx and ux for \xC4\x89, \xC4\x9D, "
     "\xC4\xA5, \xC4\xB5, \xC5\x9D, \xC5\xAD), and stored as written, as --as-written says; \"nelvas-table import "
     "t.dbf listo.csv --x-system\" stores the letters instead\n"},
    {"Latin-1 list", "kato,die Katze\nknabino,das M\xE4" "dchen\n",
     Options([](ListOptions& o) { o.Encoding = ListEncoding::kLatin1; }),
     {Record("kato", "die Katze"), Record("knabino", "das M\x84" "dchen")}, ""},
    {"Latin-1 list read as UTF-8 stores nothing", "kato,die Katze\nknabino,das M\xE4" "dchen\nstrato,Stra\xDF" "e\n",
     {}, {},
     "listo.csv:2: not valid UTF-8 (byte 0xE4 in column 14); not stored\n"
     "listo.csv:3: not valid UTF-8 (byte 0xDF in column 12); not stored\n"},
    {"code page 437 list", "knabino,das M\x84" "dchen\n", Options([](ListOptions& o) { o.Encoding = ListEncoding::kCp437; }),
     {Record("knabino", "das M\x84" "dchen")}, ""},
    {"pairs the table holds are skipped", "unu,eins\ndu,zwei\ndu,zwei\n", {},
     {Record("unu", "eins", "56"), Record("du", "zwei"), Record("du", "zwei")}, ""},
    {"--keep-duplicates stores them", "unu,eins,7,7\n", Options([](ListOptions& o) { o.KeepDuplicates = true; }),
     {Record("unu", "eins", "56"), Record("unu", "eins", "77")}, ""},
    {"blank words of a table's own export", "Esperanto,Deutsch,D->E,E->D\n,,1,1\nhundo,,2,2\n,der Hund,3,3\n", {},
     {Record("", ""), Record("hundo", "", "22"), Record("", "der Hund", "33")}, ""},
    {"blank words elsewhere are refused", "Esperanto,Deutsch\n,,1,1\n", {}, {},
     "listo.csv:2: the Esperanto word is empty; not stored\n"},
    {"deleted records of a table's own export", "Esperanto,Deutsch,D->E,E->D\nunu,eins,1,1\ndu,zwei,2,2,*\n", {},
     {Record("unu", "eins"), Record("du", "zwei", "22", '*')}, ""},
    {"comment lines are skipped", "# my list\nhundo,der Hund\n# more\nkato,die Katze\n", {},
     {Record("hundo", "der Hund"), Record("kato", "die Katze")}, ""},
};

class WordListImportTest : public TableTest {
 protected:
  std::vector<std::string> RecordsInFile() {
    const std::string file = FileNow();
    std::vector<std::string> records;
    for (size_t at = kHeaderLength; at + kRecordLength <= file.size(); at += kRecordLength) {
      records.push_back(file.substr(at, kRecordLength));
    }
    return records;
  }
};

TEST_F(WordListImportTest, StoresWhatEachKindOfListMeans) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.Name);
    const bool table_holds_a_pair = std::string(c.Name).find("duplicates") != std::string::npos ||
                                    std::string(c.Name).find("the table holds") != std::string::npos;
    if (table_holds_a_pair) {
      OpenPairs({{"unu", "eins", "5", "6"}});
    } else {
      OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5}));
    }
    OwnedFile list = OpenListBytes(c.List);
    ListReports reports;
    ImportTally tally;
    ImportWordList(list.Descriptor, "listo.csv", table_, c.Options, reports, tally);
    CloseTable(table_);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(tally.Failure, "");
    EXPECT_EQ(reports.Text, c.Reports);
    EXPECT_EQ(RecordsInFile(), c.Records);
    const std::string file = FileNow();
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(file[4])), c.Records.size()) << "count in the header";
    EXPECT_EQ(file.size(), kHeaderLength + c.Records.size() * kRecordLength + 1);
  }
}

TEST_F(WordListImportTest, TheSummaryCountsThePairsSkipped) {
  OpenPairs({{"unu", "eins", "5", "6"}});
  OwnedFile list = OpenListBytes("unu,eins\nunu  ,\"eins \"\ndu,zwei\n");
  ListReports reports;
  ImportTally tally;
  ImportWordList(list.Descriptor, "listo.csv", table_, ListOptions{}, reports, tally);
  EXPECT_EQ(tally.Stored, 1);
  EXPECT_EQ(tally.Duplicates, 2);
  EXPECT_EQ(tally.ListRefusal, "");
}

// The list is read in large pieces: lines that cross from one to the next,
// and a line too long to keep that spans several, come out whole and in
// their places.
TEST_F(WordListImportTest, LinesAcrossThePiecesOfALongListStayWhole) {
  OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5}));
  std::string list;
  std::vector<std::string> records;
  for (int n = 0; list.size() < 300 * 1024; ++n) {
    const std::string esperanto = "vorto" + std::to_string(n), german = "Wort" + std::to_string(n);
    list += esperanto + "," + german + "\n";
    records.push_back(Record(esperanto, german));
  }
  const size_t pairs = records.size();
  list += std::string(600 * 1024, 'x') + "\n" + "lasta,letzte";  // a line too long, then one without its end
  OwnedFile in = OpenListBytes(list);
  ListReports reports;
  ImportTally tally;
  ImportWordList(in.Descriptor, "listo.csv", table_, ListOptions{}, reports, tally);
  CloseTable(table_);
  EXPECT_EQ(tally.Stored, static_cast<int>(pairs) + 1);
  EXPECT_EQ(reports.Text, "listo.csv:" + std::to_string(pairs + 1) +
                               ": the line is longer than 65536 bytes, more than a word table holds; not stored\n");
  const std::vector<std::string> stored = RecordsInFile();
  ASSERT_EQ(stored.size(), pairs + 1);
  for (size_t k = 0; k < pairs; ++k) ASSERT_EQ(stored[k], records[k]) << "line " << k + 1;
  EXPECT_EQ(stored.back(), Record("lasta", "letzte"));
}

// A list of tens of thousands of lines is checked in parts side by side:
// what each part finds (pairs, refused lines, words of the x-system, lines
// with more columns) adds up, in the list's order, to what one reading of
// the whole list finds.
TEST_F(WordListImportTest, ALongListCheckedInPartsGivesWhatOneReadingGives) {
  OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5}));
  constexpr int kLines = 40000;
  std::string list, refusals;
  std::vector<std::string> records;
  int x_system = 0, more_columns = 0;
  for (int n = 1; n <= kLines; ++n) {
    const std::string esperanto = (n % 997 == 0 ? "cxevalo" : "vorto") + std::to_string(n);
    if (n % 1499 == 0) {
      list += esperanto + "\n";
      refusals += "listo.csv:" + std::to_string(n) +
                  ": malformed line: only one field; the Esperanto and the German word need a comma between them; "
                  "not stored\n";
      continue;
    }
    const bool extra = n % 3001 == 0;
    list += esperanto + ",Wort" + std::to_string(n) + (extra ? ",1,1,x" : "") + "\n";
    records.push_back(Record(esperanto, "Wort" + std::to_string(n)));
    x_system += n % 997 == 0 ? 1 : 0;
    more_columns += extra ? 1 : 0;
  }
  OwnedFile in = OpenListBytes(list);
  ListReports reports;
  ImportTally tally;
  ListOptions as_written;
  as_written.AsWritten = true;
  ImportWordList(in.Descriptor, "listo.csv", table_, as_written, reports, tally);
  CloseTable(table_);
  EXPECT_EQ(RecordsInFile(), records);
  const std::string said = reports.Text;
  EXPECT_NE(said.find(refusals), std::string::npos) << said;
  EXPECT_NE(said.find(std::to_string(x_system) + " Esperanto words"), std::string::npos) << said;
  EXPECT_NE(said.find(std::to_string(more_columns) + " lines hold more columns"), std::string::npos) << said;
}

// A table of tens of thousands of records is walked in parts side by side:
// every pair it holds is found, wherever it lies (the first and last
// records, those at the borders of the parts and of the blocks), and none
// that it does not hold; a pair the list holds twice is skipped twice.
TEST_F(WordListImportTest, ALongTableWalkedInPartsFindsEveryPairItHolds) {
  constexpr int kRecords = 40000;
  std::vector<WordPair> pairs;
  for (int n = 0; n < kRecords; ++n) pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), "1", "1"});
  OpenPairs(pairs);
  std::string list;
  int held = 0;
  for (int n = 0; n < kRecords; n += 3) {
    list += pairs[size_t(n)].Esperanto + "," + pairs[size_t(n)].German + "\n";
    ++held;
  }
  list += "vorto39999,Wort39999\nvorto0,Wort0\n";  // the last record, and the first once more
  held += 2;
  std::vector<std::string> added;
  for (int n = 0; n < 500; ++n) {
    list += "nova" + std::to_string(n) + ",Wort" + std::to_string(n) + "\n";  // German words the table has
    added.push_back(Record("nova" + std::to_string(n), "Wort" + std::to_string(n)));
  }
  OwnedFile in = OpenListBytes(list);
  ListReports reports;
  ImportTally tally;
  ImportWordList(in.Descriptor, "listo.csv", table_, ListOptions{}, reports, tally);
  CloseTable(table_);
  EXPECT_EQ(tally.Duplicates, held);
  EXPECT_EQ(tally.Stored, 500);
  const std::vector<std::string> stored = RecordsInFile();
  ASSERT_EQ(stored.size(), size_t(kRecords) + added.size());
  EXPECT_EQ(std::vector<std::string>(stored.begin() + kRecords, stored.end()), added);
}

// A line of 65,536 bytes is the longest kept, wherever it starts among the
// pieces in which the list is read (the first piece holds 65,536 bytes):
// at the start of a piece, one byte before, within one; with its line end
// or as the list's last line without one.
TEST_F(WordListImportTest, TheLongestLineKeptIsTheSameWhereverItLies) {
  for (const size_t before : {size_t{5}, size_t{65535}, size_t{65536}, size_t{30001}}) {
    for (const size_t length : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{140000}}) {
      for (const bool ended : {true, false}) {
        SCOPED_TRACE("line 2 of " + std::to_string(length) + " bytes from byte " + std::to_string(before) +
                     (ended ? ", then line 3" : ", the last line"));
        OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5}));
        // Line 1 ends with the byte before line 2: "a,b" and blanks.
        const std::string first = "a,b" + std::string(before - 4, ' ') + "\n";
        const std::string list = first + std::string(length, 'x') + (ended ? "\nkato,Katze\n" : "");
        OwnedFile in = OpenListBytes(list);
        ListReports reports;
        ImportTally tally;
        ImportWordList(in.Descriptor, "listo.csv", table_, ListOptions{}, reports, tally);
        CloseTable(table_);
        const std::string refusal = length > 65536 ? "listo.csv:2: the line is longer than 65536 bytes"
                                                   : "listo.csv:2: malformed line: only one field";
        EXPECT_EQ(reports.Text.rfind(refusal, 0), 0u) << reports.Text;
        EXPECT_EQ(tally.Stored, ended ? 2 : 1);
        EXPECT_EQ(RecordsInFile().back(), ended ? Record("kato", "Katze") : Record("a", "b"));
      }
    }
  }
}

TEST_F(WordListImportTest, AnUndecodableLineRefusesTheWholeList) {
  OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5}));
  OwnedFile list = OpenListBytes("kato,die Katze\nknabino,das M\xE4" "dchen\n");
  ListReports reports;
  ImportTally tally;
  ImportWordList(list.Descriptor, "listo.csv", table_, ListOptions{}, reports, tally);
  EXPECT_EQ(tally.Stored, 0);
  EXPECT_EQ(tally.ListRefusal,
            "1 line of listo.csv is not valid UTF-8; save the list as UTF-8, or give --encoding latin1 or "
            "--encoding cp437 for a list saved so");
  CloseTable(table_);
  EXPECT_EQ(FileNow(), original_);
}

}  // namespace
