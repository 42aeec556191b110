// The judgement of a table file's layout, step by step in the order of the
// file: a list given as a table, the header, the descriptors, the records
// and the end marker, the word fields.
#include "pairs/table_judgement.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "seam/file_ops.h"
#include "table/record_count.h"
#include "table/table_io.h"
#include "text/text_conversion.h"

namespace {

// Looks at a file that keeps changing before the last look is judged as it is.
constexpr int kMostLooks = 5;

void Add(std::vector<TableProblem>& problems, ProblemKind kind, std::string text, bool keeps_from_serving,
         CountFlaw count = CountFlaw::kNone) {
  problems.push_back({kind, std::move(text), keeps_from_serving, count});
}

std::string HexOf(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte) & 0xFFu);
  return text;
}

// Whether the header's bytes are those of a word list (CSV, tab-separated
// text, UTF-16 with its byte-order mark) or of a zip archive (a
// spreadsheet's .xlsx or .ods, Anki's .apkg) given where a table belongs.
// A table begins with its version byte, a control byte; a list with text.
bool LooksLikeList(const FoundLayout& layout) {
  const uint8_t* bytes = layout.Header;
  const size_t size = std::min<uint64_t>(layout.FileSize, kHeaderSize);
  if (size >= 4 && std::memcmp(bytes, "PK\x03\x04", 4) == 0) return true;
  if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) return true;
  if (size == 0 || bytes[0] < 0x20) return false;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] < 0x20 && bytes[i] != '\t' && bytes[i] != '\r' && bytes[i] != '\n') return false;
  }
  return true;
}

// Header length, field count and terminator; false when the descriptors
// cannot be trusted at all.
bool JudgeHeader(const FoundLayout& layout, std::vector<TableProblem>& problems) {
  if (!IsServedVersion(layout.Version)) {
    Add(problems, ProblemKind::kDamaged,
        "the version byte is " + HexOf(layout.Version) + ", not dBASE III's 0x03 (nor 0x83 with a memo file, nor "
        "Visual FoxPro's 0x30)", false);
  }
  if (layout.HeaderLength < kMinHeaderLength) {
    Add(problems, ProblemKind::kUnreadable,
        "the header length " + std::to_string(layout.HeaderLength) + " is below 33, the least a table has", true);
    return false;
  }
  if (layout.FileSize < layout.HeaderLength) {
    Add(problems, ProblemKind::kUnreadable,
        "the file is " + std::to_string(layout.FileSize) + " bytes long and ends inside its " +
            std::to_string(layout.HeaderLength) + "-byte header", true);
    return false;
  }
  if (layout.DescriptorCount > kMaxFields) {
    Add(problems, ProblemKind::kUnreadable,
        "the header length gives " + std::to_string(layout.DescriptorCount) + " fields, more than the " +
            std::to_string(kMaxFields) + " a table may have", true);
    return false;
  }
  if (layout.TerminatorByte != kDescriptorTerminator) {
    const size_t at = kHeaderSize + layout.DescriptorCount * kDescriptorSize;
    Add(problems, ProblemKind::kDamaged,
        "the descriptors of the " + std::to_string(layout.DescriptorCount) + " fields are not ended by 0x0D (offset " +
            std::to_string(at) + " holds " + (layout.TerminatorByte < 0 ? "nothing" : HexOf(layout.TerminatorByte)) +
            "); the file may have another layout", false);
  }
  return true;
}

// False when the fields do not fit the record: no record can be read then.
bool JudgeDescriptors(const FoundLayout& layout, std::vector<TableProblem>& problems) {
  uint32_t field_bytes = 0;
  for (size_t i = 0; i < layout.Fields.size(); ++i) {
    const FieldLayout& field = layout.Fields[i];
    if (!field.NameEnded) {
      // The trainer reads such a name by its first 10 characters.
      Add(problems, ProblemKind::kDamaged,
          "the name of field " + std::to_string(i + 1) + " (\"" + GlyphsOfBytes(field.Name) +
              "\") has no ending zero byte", false);
    }
    field_bytes += field.Length;
  }
  if (!DescriptorsComplete(layout)) {
    Add(problems, ProblemKind::kUnreadable, "the file ends inside its field descriptors", true);
    return false;
  }
  if (layout.RecordLength == 0 || field_bytes > layout.RecordLength - 1u) {
    Add(problems, ProblemKind::kUnreadable,
        "the fields take " + std::to_string(field_bytes) + " bytes, but the record length " +
            std::to_string(layout.RecordLength) + " leaves room for " +
            std::to_string(layout.RecordLength > 0 ? layout.RecordLength - 1 : 0) + " after the deletion flag", true);
    return false;
  }
  return true;
}

void JudgeMarker(int file, const FoundLayout& layout, std::vector<TableProblem>& problems) {
  const uint64_t end = layout.HeaderLength + uint64_t(layout.RecordCount) * layout.RecordLength;
  uint8_t marker = 0;
  if (end == layout.FileSize) {
    // Many writers leave the marker out (R's write.dbf, pyshp); readers go by
    // the count, and the trainer and the tool serve such a table in full.
    Add(problems, ProblemKind::kNote,
        "the end-of-file marker 0x1A is missing after the last record (it is optional; an import writes it)", false);
  } else if (ReadBytesAt(file, &marker, 1, static_cast<off_t>(end)) != 0) {
    Add(problems, ProblemKind::kUnreadable, "the byte after the last record cannot be read", true);
  } else if (marker != kEndOfFileMarker) {
    Add(problems, ProblemKind::kDamaged,
        "the byte after the last record is " + HexOf(marker) +
            ", not the end-of-file marker 0x1A (are there more records than the header counts?)", false);
  }
}

void JudgeRecords(int file, LayoutJudgement& judged) {
  const FoundLayout& layout = judged.Layout;
  std::vector<TableProblem>& problems = judged.Problems;
  if (layout.RecordCount < 0) {
    Add(problems, ProblemKind::kUnreadable, "the record count " + std::to_string(layout.RecordCount) + " is negative",
        true);
    return;
  }
  if (layout.RecordCount > kMaxWordRecords) {
    Add(problems, ProblemKind::kDamaged,
        "the table holds " + std::to_string(layout.RecordCount) + " records, more than the " +
            std::to_string(kMaxWordRecords) + " that the trainer counts", true, CountFlaw::kBeyondLimit);
  }
  // Records beyond what a word table may hold are not counted one by one:
  // a damaged file of gigabytes would be read to its end.
  const int32_t most = std::max(layout.RecordCount, kMaxWordRecords);
  int32_t present = layout.RecordCount;
  if (CountRecordsPresent(file, layout, present, most) != 0) {
    Add(problems, ProblemKind::kUnreadable, "the records after the counted ones cannot be read", true);
    return;
  }
  judged.RecordsPresent = present;
  if (present > most) {
    Add(problems, ProblemKind::kDamaged, DescribeCountBeyond(layout.RecordCount, most), true, CountFlaw::kBeyondLimit);
  } else if (present != layout.RecordCount) {
    Add(problems, ProblemKind::kDamaged, DescribeCountDisagreement(layout.RecordCount, present), true,
        present > kMaxWordRecords ? CountFlaw::kBeyondLimit : CountFlaw::kMendable);
  } else {
    JudgeMarker(file, layout, problems);
  }
}

struct WordField {
  const char* Name;         // the field's name
  char Type;                // the type it must have
  const char* Meaning;      // what it holds, for the message
  bool KeepsFromServing;    // whether the trainer refuses a table without it
};

// A table without level fields is served: its words count on no level.
// The commands that print or set levels refuse it (tool/access/table_access).
constexpr WordField kWordFields[] = {{kEsperantoField, 'C', "the Esperanto word", true},
                                     {kGermanField, 'C', "the German word", true},
                                     {kLevelFieldDE, 'N', "the level German to Esperanto", false},
                                     {kLevelFieldED, 'N', "the level Esperanto to German", false}};

void JudgeWordFields(const FoundLayout& layout, std::vector<TableProblem>& problems) {
  for (const WordField& wanted : kWordFields) {
    const FieldLayout* field = FindFieldLayout(layout, wanted.Name);
    const std::string flaw = FieldFlaw(wanted.Name, wanted.Type, wanted.Meaning, field != nullptr,
                                       field != nullptr ? field->FieldType : '\0');
    if (!flaw.empty()) {
      Add(problems, ProblemKind::kUnreadable, flaw, wanted.KeepsFromServing);
    } else if (field->Length == 0) {
      Add(problems, ProblemKind::kUnreadable, std::string(wanted.Name) + " has the width 0", wanted.KeepsFromServing);
    }
  }
}

void JudgeLook(int file, LayoutJudgement& judged) {
  const FoundLayout& layout = judged.Layout;
  std::vector<TableProblem>& problems = judged.Problems;
  problems.clear();
  judged.RecordsPresent = -1;
  if (LooksLikeList(layout)) {
    Add(problems, ProblemKind::kUnreadable,
        "this is a list, not a table: \"nelvas-table import TABLE LIST\" brings it in", true);
    return;
  }
  if (!layout.HeaderComplete) {
    Add(problems, ProblemKind::kUnreadable,
        "the file is " + std::to_string(layout.FileSize) + " bytes long, shorter than the 32-byte header of a table",
        true);
    return;
  }
  if (!JudgeHeader(layout, problems)) return;
  if (JudgeDescriptors(layout, problems)) JudgeRecords(file, judged);
  JudgeWordFields(layout, problems);
}

// The file's size and header as they stand, to tell whether it changed.
struct Look {
  uint64_t Size = 0;                 // the file's size
  uint8_t Header[kHeaderSize] = {};  // its first 32 bytes, zero beyond its end
};

int16_t TakeLook(int file, Look& look) {
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) return StatusOfErrno();
  look.Size = static_cast<uint64_t>(status.st_size);
  std::memset(look.Header, 0, sizeof look.Header);
  size_t got = 0;
  return ReadSomeBytesAt(file, look.Header, kHeaderSize, 0, got);
}

bool SameLook(const Look& a, const Look& b) {
  return a.Size == b.Size && std::memcmp(a.Header, b.Header, sizeof a.Header) == 0;
}

}  // namespace

int16_t JudgeTableLayout(int file, LayoutJudgement& judged) {
  for (int looks = 1;; ++looks) {
    Look before;
    if (const int16_t status = TakeLook(file, before)) return status;
    judged.Layout = FoundLayout{};
    if (const int16_t status = ReadFoundLayout(file, before.Size, judged.Layout)) return status;
    // A file shorter than a header still shows what it begins with (a short list).
    if (!judged.Layout.HeaderComplete) std::memcpy(judged.Layout.Header, before.Header, kHeaderSize);
    JudgeLook(file, judged);
    Look after;
    if (const int16_t status = TakeLook(file, after)) return status;
    // A file that changed meanwhile (an import appending, a rewrite renamed
    // over the name is another file) is judged again from a new look.
    if (SameLook(before, after) && std::memcmp(before.Header, judged.Layout.Header, kHeaderSize) == 0) return 0;
    if (looks == kMostLooks) return 0;
  }
}

const TableProblem* FirstProblemKeepingFromService(const LayoutJudgement& judged) {
  for (const TableProblem& problem : judged.Problems) {
    if (problem.KeepsFromServing) return &problem;
  }
  return nullptr;
}

std::string WhyNotServed(const LayoutJudgement& judged, const std::string& shown_file) {
  const TableProblem* problem = FirstProblemKeepingFromService(judged);
  if (problem == nullptr) return "";
  switch (problem->Count) {
    case CountFlaw::kMendable:
      return problem->Text + "; nelvas-table check " + shown_file + " tells more, nelvas-table repair " +
             shown_file + " sets the count to the records the file holds";
    case CountFlaw::kBeyondLimit:
      return problem->Text + "; nelvas-table check " + shown_file + " tells more";
    default:
      return problem->Text;
  }
}

std::string WhyFileNotServed(const std::string& path) {
  ReadOnlyTable table;
  if (!OpenReadOnlyTable(table, path)) return DescribeTableStatus(table.Error);
  LayoutJudgement judged;
  const int16_t status = JudgeTableLayout(table.File.Descriptor, judged);
  CloseReadOnlyTable(table);
  if (status != 0) return DescribeTableStatus(status);
  return WhyNotServed(judged, "\"" + PrintableUtf8(table.Path) + "\"");
}
