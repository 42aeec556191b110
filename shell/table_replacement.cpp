#include "shell/table_replacement.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/file_replace.h"
#include "merge/merge_tables.h"
#include "seam/clock.h"
#include "seam/file_ops.h"
#include "shell/open_run_table.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_writing.h"
#include "table/header_fields.h"
#include "table/table_io.h"
#include "table/table_layout.h"
#include "text/code_pages.h"
#include "text/text_conversion.h"

TableReplacement LatestReplacement;
RunTableFile RunFile;

namespace {

// The run's table as the watch knows it.
struct WatchedRunTable {
  bool Watching = false;  // whether a table is watched: from its opening until its closing, and not once it was lost
  dev_t Device = 0;       // the open file's device
  ino_t Inode = 0;        // and inode
  MergeTable Ancestor;    // the table as the run opened it, or took it after a replacement
  bool AncestorRead = false;  // whether Ancestor holds it: a failed read leaves it without pairs
  bool AncestorPaired = false;  // whether Ancestor.Pairs were read from its records
};

WatchedRunTable Watched;

// How long the run waits for the new file, and how often it looks: git
// removes the old file and writes the new one, and a large table takes a
// moment to be written whole.
constexpr int kWaitForNewFileMilliseconds = 3000;
constexpr int kLookEveryMilliseconds = 50;

// Reads the open `table` whole, its header and its records, into `into`.
bool ReadWholeTable(const WordTable& table, MergeTable& into) {
  if (table.TableFile < 0 || table.DataStart < 1) return false;
  into.Header.assign(size_t(table.DataStart - 1), '\0');
  if (ReadBytesAt(table.TableFile, reinterpret_cast<uint8_t*>(into.Header.data()), into.Header.size(), 0) != 0) {
    return false;
  }
  if (ReadRecordBlock(table, 1, table.RecordCount, into.Records) != 0) return false;
  into.Records.RecordLength = table.RecordLength;
  into.Layout = LayoutOf(table);
  into.Pairs.clear();
  return true;
}

// Notes which file TheTable is, and keeps it as it is now.
void NoteRunFile() {
  struct stat status {};
  Watched.Watching = FileOps.Stat(TheTable.TableFile, &status) == 0;
  Watched.Device = status.st_dev;
  Watched.Inode = status.st_ino;
  Watched.Ancestor = MergeTable{};
  Watched.AncestorRead = ReadWholeTable(TheTable, Watched.Ancestor);
  Watched.AncestorPaired = false;
}

// The one look at the name: whether it still leads to the run's open file.
bool NameLeadsToRunFile() {
  struct stat named {};
  if (FileOps.StatPath(RunFile.Path.c_str(), &named) != 0) return false;
  return named.st_dev == Watched.Device && named.st_ino == Watched.Inode && named.st_nlink > 0;
}

// Closes a handle whose file the run leaves as it is: its header is not
// written again (the run's old file no name leads to, or a new file only read).
void CloseUnwritten(WordTable& table) {
  table.Modified = false;
  if (table.TableFile >= 0) CloseTable(table);
  ReleaseRunTable(table);
}

// Puts `change` into the records of `ours`, the run's table in memory.
void ApplyChange(const UnwrittenChange& change, MergeTable& ours) {
  RecordBlock& records = ours.Records;
  const size_t length = ours.Layout.RecordLength;
  const char* field = LevelField(change.Direction);
  const int index = change.Record >= 1 ? FindField(ours.Layout, field) : -1;
  std::string bytes;
  if (index >= 0 && change.Record <= records.Count &&
      FormFieldBytes(ours.Layout, field, LevelFieldValue(change.Level), bytes) == 0) {
    std::memcpy(records.Bytes.data() + size_t(change.Record - 1) * length +
                    FieldOffsetInRecord(ours.Layout.Fields[index]), bytes.data(), bytes.size());
  }
  if (change.NewPair != nullptr && !WordTableFull(ours.Layout)) {
    const std::string record = WordPairRecord(ours.Layout, *change.NewPair);
    records.Bytes.insert(records.Bytes.end(), record.begin(), record.end());
    ++records.Count;
    ++ours.Layout.RecordCount;
  }
}

// The run's own table, with the change about to be written.
bool ReadOurTable(const UnwrittenChange* change, MergeTable& ours) {
  if (!ReadWholeTable(TheTable, ours)) return false;
  if (change != nullptr) ApplyChange(*change, ours);
  return true;
}

// Takes the file at the name once it can be served, waiting briefly while
// it is missing, being written or locked. False with `why` when the wait
// ends without it.
bool TakeNewTable(WordTable& table, std::string& why) {
  for (int waited = 0;; waited += kLookEveryMilliseconds) {
    struct stat named {};
    if (FileOps.StatPath(RunFile.Path.c_str(), &named) != 0) {
      why = DescribeTableStatus(kTableRemoved);
    } else if (OpenRunTable(table, RunFile.Path, why)) {
      return true;
    }
    if (waited >= kWaitForNewFileMilliseconds) return false;
    PauseMilliseconds(kLookEveryMilliseconds);
  }
}

// The ancestor's pairs, read from its records when first needed.
const std::vector<PairState>& AncestorPairs() {
  if (Watched.AncestorRead && !Watched.AncestorPaired) ReadMergePairs(Watched.Ancestor);
  Watched.AncestorPaired = true;
  return Watched.Ancestor.Pairs;
}

// Goes on in `table`, just taken, as the run's table from `path`: kept as
// the ancestor of a later replacement, its levels counted from that.
void GoOnIn(WordTable& table, const std::string& path) {
  CloseUnwritten(TheTable);
  TheTable = std::move(table);
  RunFile.Path = path;
  NoteRunFile();
  if (Watched.AncestorRead) {
    CountLevelsOf(AncestorPairs());
  } else {
    CountLevels();
  }
}

// The whole file of a table held in memory, dated today.
struct TableBytes {
  std::string Header;                      // counting its records and dated
  std::vector<std::string_view> Pieces;    // the header, the records and the end-of-file marker
};

TableBytes BytesOf(const MergeTable& table) {
  static const char marker = static_cast<char>(kEndOfFileMarker);
  TableBytes bytes{HeaderAnew(table.Header, table.Records.Count, TodaysDate()), {}};
  bytes.Pieces = {bytes.Header,
                  std::string_view(reinterpret_cast<const char*>(table.Records.Bytes.data()), table.Records.Bytes.size()),
                  std::string_view(&marker, 1)};
  return bytes;
}

// Neither the new file nor a file beside it holds the run's table: the
// run goes on in its own file, which no name leads to, and the learner is
// told at every menu and at the end that its changes did not reach the disk.
void GiveUpTheTable(const std::string& why) {
  LatestReplacement = {ReplacementOutcome::kNotWritten, {}, why, ""};
  Watched.Watching = false;
  WriteFailure = kTableRemoved;
}

// The new file cannot be taken: the run's table, with `change`, is written
// beside the name, and the run goes on there.
void GoOnBeside(const UnwrittenChange* change, const std::string& why) {
  MergeTable ours;
  struct stat status {};
  if (!ReadOurTable(change, ours) || FileOps.Stat(TheTable.TableFile, &status) != 0) {
    GiveUpTheTable(why + "; the run's own table could not be read");
    return;
  }
  const TableBytes bytes = BytesOf(ours);
  std::string written, failure;
  WordTable taken;
  if (!WriteTableBeside(RunFile.Path, status.st_mode & 07777, bytes.Pieces, written, failure) ||
      !OpenRunTableOfPage(taken, written, TheTable.WordCodePage, failure)) {
    GiveUpTheTable(why + "; " + failure);
    return;
  }
  GoOnIn(taken, written);
  RunFile.BesideReason = why;
  if (!ReviewNotes.Table.empty()) ReviewNotes.Table = written;  // the later answers are in that table
  LatestReplacement = {ReplacementOutcome::kWrittenBeside, {}, why, written};
}

// The Esperanto word of each pair that conflicted, once each.
std::vector<std::string> ConflictWordsOf(const MergeOutcome& outcome, const MergeTable& ours, const MergeTable& theirs) {
  std::vector<std::string> words;
  for (const MergeConflict& conflict : outcome.Conflicts) {
    const PairState& pair =
        conflict.OursIndex >= 0 ? ours.Pairs[size_t(conflict.OursIndex)] : theirs.Pairs[size_t(conflict.TheirsIndex)];
    // As the screen shows words: in the program's form.
    std::string word = ProgramTextShown(MergeWordAsUtf8(pair, kPartEsperanto, ours.Layout.WordCodePage));
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
  }
  return words;
}

// Merges the run's table `ours` into the new table `theirs`, open and
// locked as `their_table`, writes the merged table over the name and goes
// on in it. False, with `why`, when the merged table could not be written
// or taken: the new file is then as it was.
bool CarryInto(MergeTable& ours, MergeTable& theirs, WordTable& their_table, std::string& why) {
  const CodePage page = ours.Layout.WordCodePage;
  if (!TakesNewWords(page) || !TakesNewWords(theirs.Layout.WordCodePage) ||
      !TakesNewWords(Watched.Ancestor.Layout.WordCodePage)) {
    CloseUnwritten(their_table);
    why = "the code page of its words cannot be told";
    return false;
  }
  ReadMergePairs(ours);
  ReadMergePairs(theirs);
  // Each table's words read in its own code page, and written in ours.
  AncestorPairs();
  ConvertMergeWords(Watched.Ancestor, page);
  ConvertMergeWords(theirs, page);
  const MergeOutcome outcome = MergePairs(AncestorPairs(), ours.Pairs, theirs.Pairs, LimitsOf(ours));
  std::vector<std::string> conflicts = ConflictWordsOf(outcome, ours, theirs);
  const MergedTable merged = MergedTableOf(ours, theirs, outcome.Pairs, TodaysDate());
  // Holding the new file's lock: no other trainer or tool changes it meanwhile.
  const bool replaced = ReplaceFile({RunFile.Path, their_table.TableFile, "table"}, MergedTableBytes(merged), why) !=
                        ReplaceOutcome::kNotReplaced;
  CloseUnwritten(their_table);
  WordTable taken;
  // The merged table holds its words in our code page, as ours did.
  if (!replaced || !OpenRunTableOfPage(taken, RunFile.Path, TheTable.WordCodePage, why)) return false;
  GoOnIn(taken, RunFile.Path);
  LatestReplacement = {ReplacementOutcome::kCarriedIn, std::move(conflicts), "", ""};
  return true;
}

}  // namespace

void WatchRunTable(const std::string& path) {
  RunFile = {path, path, ""};
  LatestReplacement = {};
  NoteRunFile();
}

void StopWatchingRunTable() {
  Watched = WatchedRunTable{};
}

bool RunTableReplaced() { return Watched.Watching && TheTable.TableFile >= 0 && !NameLeadsToRunFile(); }

bool CarryOverReplacedTable(const UnwrittenChange* change) {
  if (!RunTableReplaced()) return false;
  CarryIntoReplacedTable(change);
  return true;
}

void CarryIntoReplacedTable(const UnwrittenChange* change) {
  WordTable their_table;
  std::string why;
  MergeTable ours, theirs;
  if (!TakeNewTable(their_table, why)) {
    GoOnBeside(change, why);
  } else if (!ReadOurTable(change, ours) || !ReadWholeTable(their_table, theirs)) {
    CloseUnwritten(their_table);
    GoOnBeside(change, "it could not be read");
  } else if (!CarryInto(ours, theirs, their_table, why)) {
    GoOnBeside(change, why);
  }
}

bool TableWasReplaced() { return LatestReplacement.Outcome != ReplacementOutcome::kNone; }

void ForgetReplacement() { LatestReplacement = {}; }
