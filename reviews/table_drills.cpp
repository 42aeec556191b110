#include "reviews/table_drills.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "files/line_reading.h"
#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "reviews/checkpoint_files.h"
#include "reviews/journal_checkpoint.h"
#include "reviews/journal_drills.h"
#include "seam/file_ops.h"

namespace {

// A checkpoint keeps the numbers of at most this many lines that are no
// journal lines; a journal with more is read whole each time.
constexpr size_t kMostDamagedKept = 4096;

// Closes the descriptor it holds when it goes.
struct OpenFile {
  int Descriptor;  // -1 for none
  ~OpenFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

// The journal being read, and what its lines told so far.
struct JournalRead {
  int File = -1;            // open for reading
  int64_t Size = 0;         // its size when opened
  int64_t From = 0;         // where the lines not taken from a checkpoint begin
  JournalCheckpoint Told;   // what the lines read so far told, as a checkpoint keeps it
  std::map<std::string, bool, std::less<>> Names;  // the table names judged
  bool TooManyDamaged = false;  // more damaged lines than a checkpoint keeps
  bool LeftOut = false;         // a run on the table began after the last day asked for
};

// Whether the checkpoint is of this journal's first bytes and this table.
bool CheckpointHolds(const JournalCheckpoint& checkpoint, const TableDrillsReading& how, const JournalRead& journal) {
  const JournalCheckpoint& now = journal.Told;
  const int64_t length = int64_t(FingerprintedBytes(checkpoint.Prefix));
  if (checkpoint.Key != how.Key || checkpoint.Device != now.Device || checkpoint.Inode != now.Inode || length == 0 ||
      length > journal.Size || (checkpoint.LatestDay != kNoDay && checkpoint.LatestDay > how.LastDay)) {
    return false;
  }
  for (const auto& [name, ours] : checkpoint.Names) {
    if (how.IsOurTable(name) != ours) return false;
  }
  SegmentedFingerprint prefix;
  return ExtendFingerprint(journal.File, length, 0, prefix) && SameSegments(prefix, checkpoint.Prefix);
}

void TellDamaged(const TableDrillsReading& how, JournalRead& journal, long line) {
  if (how.NoJournalLine) how.NoJournalLine(line);
  if (journal.Told.DamagedLines.size() < kMostDamagedKept) {
    journal.Told.DamagedLines.push_back(line);
  } else {
    journal.TooManyDamaged = true;
  }
}

// Takes what the checkpoint of this journal and table told, where one
// holds; the reading then goes on after it.
void TakeCheckpoint(const std::string& path, const TableDrillsReading& how, JournalRead& journal) {
  std::string bytes;
  JournalCheckpoint checkpoint;
  if (!ReadCheckpointFile(path, bytes) || !DecodeJournalCheckpoint(bytes, checkpoint) ||
      !CheckpointHolds(checkpoint, how, journal)) {
    return;
  }
  journal.From = int64_t(FingerprintedBytes(checkpoint.Prefix));
  for (const long line : checkpoint.DamagedLines) {
    if (how.NoJournalLine) how.NoJournalLine(line);
  }
  for (const auto& [name, ours] : checkpoint.Names) journal.Names.emplace(name, ours);
  journal.Told = std::move(checkpoint);
}

// Notes a run of the journal.
void TakeRun(const TableDrillsReading& how, const JournalEntry& run, JournalRead& journal) {
  auto place = journal.Names.find(run.Table);
  if (place == journal.Names.end()) place = journal.Names.emplace(run.Table, how.IsOurTable(run.Table)).first;
  if (!place->second) return;
  JournalCheckpoint& told = journal.Told;
  ++told.Runs;
  int64_t day = 0;
  JournalDay(run.Start, day);  // a run's stamps were read as dates
  if (told.LatestDay == kNoDay || day > told.LatestDay) told.LatestDay = day;
  if (day > how.LastDay) {
    journal.LeftOut = true;  // a drill after the day asked about was not known on it
  } else {
    NoteLevelDrills(run, told.Drills);
  }
}

// Reads the lines from journal.From on, noting what they tell.
bool ReadLines(const TableDrillsReading& how, JournalRead& journal, std::string& why_not) {
  LineReading reading;
  reading.File = journal.File;
  reading.LongestLine = kLongestJournalLine;
  reading.LargestFile = kLongestJournal;
  reading.Positional = true;
  reading.BytesRead = uint64_t(journal.From);
  const long before = journal.Told.Lines;
  long empty_line = 0;  // an empty line, told only once another line follows it
  JournalEntry run;     // one for all lines, its buffers kept
  const bool read = ForEachFileLine(reading, [&](const FileLine& line) {
    const long number = before + line.Number;
    journal.Told.Lines = number;
    const bool is_run = !line.TooLong && ParseJournalLine(line.Text, run);
    if (empty_line != 0) TellDamaged(how, journal, empty_line);
    empty_line = 0;
    if (is_run) {
      TakeRun(how, run, journal);
    } else if (!line.TooLong && line.Text.empty()) {
      empty_line = number;
    } else if (line.TooLong || !IsJournalHeader(line.Text)) {
      TellDamaged(how, journal, number);
    }
    return true;
  });
  if (!read) {
    why_not = reading.TooLarge ? "it is larger than 64 MiB, more than any trainer writes" : std::strerror(reading.Error);
    return false;
  }
  // A checkpoint is of the bytes the journal held when opened, no more.
  if (int64_t(reading.BytesRead) != journal.Size) journal.LeftOut = true;
  return true;
}

// Writes the checkpoint of the whole journal, when enough was read past
// the last one; quietly not, when it cannot be.
void WriteCheckpoint(const std::string& path, const TableDrillsReading& how, JournalRead& journal) {
  if (journal.LeftOut || journal.TooManyDamaged || journal.Size - journal.From < kCheckpointEvery ||
      !EndsAfterWholeLine(journal.File, journal.Size) ||
      !ExtendFingerprint(journal.File, journal.Size, 0, journal.Told.Prefix)) {
    return;
  }
  journal.Told.Key = how.Key;
  journal.Told.Names.assign(journal.Names.begin(), journal.Names.end());
  WriteCheckpointFile(how.CheckpointFolder, path, EncodeJournalCheckpoint(journal.Told));
}

}  // namespace

bool ReadTableDrills(const std::string& path, const TableDrillsReading& how, TableDrills& found, std::string& why_not,
                     bool& missing) {
  found = TableDrills{};
  OpenFile file{OpenJournalForReading(path, why_not)};
  missing = file.Descriptor < 0 && errno == ENOENT;
  if (file.Descriptor < 0) return false;
  struct stat status {};
  if (FileOps.Stat(file.Descriptor, &status) != 0) {
    why_not = std::strerror(errno);
    return false;
  }
  JournalRead journal;
  journal.File = file.Descriptor;
  journal.Size = int64_t(status.st_size);
  journal.Told.Device = uint64_t(status.st_dev);
  journal.Told.Inode = uint64_t(status.st_ino);
  const bool keeps = !how.Key.empty() && !how.CheckpointFolder.empty();
  const std::string checkpoint = keeps ? CheckpointPath(how.CheckpointFolder, how.Key, "journal") : "";
  if (keeps) TakeCheckpoint(checkpoint, how, journal);
  found.FromCheckpoint = journal.From > 0;
  const bool read = ReadLines(how, journal, why_not);
  found.Drills = journal.Told.Drills;
  found.Runs = journal.Told.Runs;
  if (read && keeps) WriteCheckpoint(checkpoint, how, journal);
  return read;
}
