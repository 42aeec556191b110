#include "tool/tables/check_records.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "text/ascii_runs.h"
#include "text/code_page_judgement.h"
#include "text/text_conversion.h"
#include "text/utf8.h"
#include "tool/tables/check_table.h"
#include "tool/access/word_table_defaults.h"
#include "tool/access/field_views.h"

namespace {

// Whether `bytes` hold a UTF-8 sequence of two to four bytes, as the one
// judgement of a code page sees it: in code page 437 such a pair is a
// box-drawing or Greek glyph and then an accented letter, which no word
// holds, so the text came in as UTF-8.
bool HoldsUtf8(std::string_view bytes) {
  WordEvidence evidence;
  NoteWord(evidence, bytes, 0);
  return evidence.SomeUtf8;
}

// "records 4, 9 and 12", at most `most` numbers and then how many more.
std::string RecordList(const std::vector<int32_t>& records, size_t total) {
  std::string text = total == 1 ? "record " : "records ";
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) text += (i + 1 == records.size() && records.size() == total) ? " and " : ", ";
    text += std::to_string(records[i]);
  }
  if (total > records.size()) text += " and " + std::to_string(total - records.size()) + " more";
  return text;
}

// Empty when the text of a level field gives a level 0 to 9, else why not.
std::string JudgeLevel(const std::string& raw, double number) {
  const size_t first = raw.find_first_not_of(' ');
  if (first == std::string::npos) return "is blank (the trainer counts it as level 0)";
  const std::string text = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
  const bool reads_as_zero = text.find_first_not_of("+-0.eE") == std::string::npos && text.find('0') != std::string::npos;
  if (number == 0 && !reads_as_zero) {
    return "holds \"" + GlyphsOfBytes(raw) + "\", no number (the trainer counts it as level 0)";
  }
  // Rounded halves away from zero, a level 0 to 9 is a number above -0.5
  // and below 9.5 (NaN is neither).
  if (!(number > -0.5 && number < 9.5)) return "holds \"" + GlyphsOfBytes(text) + "\", outside the levels 0 to 9";
  return "";
}


// What one walk over the records found: the level problems and warnings in
// `Records`, the control bytes in `Controls`, each counted in full.
struct RecordFindings {
  int MostReported = 0;                      // problems named one by one, per kind
  std::vector<TableProblem> Records{};       // bad levels, in record order
  std::vector<TableProblem> Controls{};      // words holding control bytes, in record order
  int BadLevels = 0;                         // level fields that hold no level 0 to 9
  int ControlWords = 0;                      // words that hold a control byte
  std::vector<int32_t> Deleted{}, Utf8{};    // the records named in the two warnings
  size_t DeletedTotal = 0, Utf8Total = 0;    // how many records each warning is about
  std::vector<int32_t> StrangeFlags{};       // records whose deletion flag is neither blank nor "*"
  size_t StrangeFlagTotal = 0;               // how many records have such a flag
  uint8_t FirstStrangeFlag = 0;              // the flag of the first of them
  WordFieldIndices Fields{-1, -1, -1, -1};   // the descriptors, found once for the walk
  bool BeyondAscii = false;                  // some word holds a byte of 0x80 or above
  CodePage Page = CodePage::kCodePage437;    // the code page the words were judged to be in
};

bool HoldsByteBeyondAscii(std::string_view bytes) { return AsciiLength(bytes) < bytes.size(); }

// A level field of one digit is a level 0 to 9; any other text is judged in full.
void JudgeLevel(const WordTable& handle, int32_t k, int index, const char* name, RecordFindings& found) {
  std::string_view bytes;
  if (LoadedFieldBytes(handle, index, 'N', bytes) && SingleDigitLevel(bytes) >= 0) return;
  FieldValue value{"", 0.0, false};
  GetValue(handle, name, value);
  const std::string verdict = JudgeLevel(GetText(handle, name), value.Number);
  if (!verdict.empty() && ++found.BadLevels <= found.MostReported) {
    found.Records.push_back({ProblemKind::kBadLevel, "record " + std::to_string(k) + ": " + name + " " + verdict});
  }
}

void JudgeLevels(const WordTable& handle, int32_t k, RecordFindings& found) {
  JudgeLevel(handle, k, found.Fields.LevelDE, kLevelFieldDE, found);
  JudgeLevel(handle, k, found.Fields.LevelED, kLevelFieldED, found);
}

// The word of field `index` as GetText gives it, padding and all; empty
// when the record has no such field.
std::string_view WordBytes(const WordTable& handle, int index) {
  std::string_view bytes;
  return LoadedFieldBytes(handle, index, 0, bytes) ? bytes : std::string_view();
}

void JudgeWords(const WordTable& handle, int32_t k, uint8_t flag, RecordFindings& found) {
  const auto most = size_t(found.MostReported);
  if (flag == kDeletedFlag && ++found.DeletedTotal <= most) found.Deleted.push_back(k);
  if (flag != kDeletedFlag && flag != kBlank) {
    if (found.StrangeFlagTotal == 0) found.FirstStrangeFlag = flag;
    if (++found.StrangeFlagTotal <= most) found.StrangeFlags.push_back(k);
  }
  const std::string_view esperanto_field = WordBytes(handle, found.Fields.Esperanto);
  const std::string_view german_field = WordBytes(handle, found.Fields.German);
  // Fields of printable ASCII, padding and all, as those of most words
  // are, hold no control byte, no UTF-8 and no byte beyond ASCII.
  if (PrintableAsciiLength(esperanto_field) == esperanto_field.size() &&
      PrintableAsciiLength(german_field) == german_field.size()) {
    return;
  }
  const std::string_view esperanto = WithoutFillingBlanks(esperanto_field);
  const std::string_view german = WithoutFillingBlanks(german_field);
  if ((HoldsUtf8(esperanto) || HoldsUtf8(german)) && ++found.Utf8Total <= most) found.Utf8.push_back(k);
  found.BeyondAscii = found.BeyondAscii || HoldsByteBeyondAscii(esperanto) || HoldsByteBeyondAscii(german);
  for (const auto& [name, word] : {std::pair{kEsperantoField, esperanto}, std::pair{kGermanField, german}}) {
    const int byte = FirstControlByte(word);
    if (byte < 0 || ++found.ControlWords > found.MostReported) continue;
    found.Controls.push_back({ProblemKind::kControlByte,
                              "record " + std::to_string(k) + ": " + name + " \"" + GlyphsOfBytes(word) +
                                  "\" holds the control byte " + HexByte(byte) +
                                  ", which the trainer's screens act on instead of showing it"});
  }
}

// One walk; false, with the unreadable record as the one problem, when a read fails.
bool WalkRecords(ReadOnlyTable& table, RecordFindings& found, std::vector<TableProblem>& problems) {
  WordTable handle;
  OpenReadingHandle(table, handle);
  found.Fields = FindWordFields(handle);
  int32_t failed = 0;
  const bool read = ForEachRecordInBlocks(handle, RecordsInFile(table.Layout), failed, [&](int32_t k, uint8_t flag) {
    JudgeLevels(handle, k, found);
    JudgeWords(handle, k, flag, found);
  }) == 0;
  if (!read) problems.push_back({ProblemKind::kUnreadable, "record " + std::to_string(failed) + " cannot be read"});
  return read;
}

void AddRecordProblems(RecordFindings& found, std::vector<TableProblem>& problems) {
  problems.insert(problems.end(), found.Records.begin(), found.Records.end());
  if (found.BadLevels > found.MostReported) {
    problems.push_back({ProblemKind::kBadLevel, "and " + std::to_string(found.BadLevels - found.MostReported) +
                                                    " more level fields that hold no level 0 to 9"});
  }
  if (found.DeletedTotal > 0) {
    problems.push_back({ProblemKind::kWarning,
                        std::to_string(found.DeletedTotal) + (found.DeletedTotal == 1 ? " record is" : " records are") +
                            " marked deleted (flag \"*\"), " + RecordList(found.Deleted, found.DeletedTotal) +
                            ": the trainer drills them like the others, other programs hide them"});
  }
  // A flag that is neither: the trainer drills the record as kept, but
  // dbfread ends the table at a 0x1A (what an import killed by an older
  // version could leave) and python3-dbf refuses the table.
  if (found.StrangeFlagTotal > 0) {
    problems.push_back({ProblemKind::kWarning,
                        "the deletion flag of " + RecordList(found.StrangeFlags, found.StrangeFlagTotal) +
                            " is neither blank nor \"*\" (the first is " + HexByte(found.FirstStrangeFlag) +
                            "): the trainer drills " + (found.StrangeFlagTotal == 1 ? "it" : "them") +
                            " as kept, other readers read the table otherwise (dbfread ends it at a 0x1A, "
                            "python3-dbf refuses it); repair sets such flags to blank"});
  }
  // In a table of UTF-8 they are its letters; in one of code page 437 the
  // trainer shows them as two or three other letters each.
  if (found.Utf8Total > 0 && found.Page == CodePage::kCodePage437) {
    problems.push_back({ProblemKind::kWarning,
                        "the words of " + RecordList(found.Utf8, found.Utf8Total) +
                            " hold UTF-8 bytes: the trainer shows them as other letters (the table takes code page 437)"});
  }
}

void AddControlProblems(RecordFindings& found, std::vector<TableProblem>& problems) {
  problems.insert(problems.end(), found.Controls.begin(), found.Controls.end());
  if (found.ControlWords > found.MostReported) {
    problems.push_back({ProblemKind::kControlByte, "and " + std::to_string(found.ControlWords - found.MostReported) +
                                                       " more words that hold a control byte"});
  }
}

}  // namespace

std::string HexByte(int byte) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte) & 0xFFu);
  return text;
}

void FindAllRecordProblems(ReadOnlyTable& table, int most_reported, std::vector<TableProblem>& problems) {
  RecordFindings found;
  found.MostReported = most_reported;
  found.Page = table.WordCodePage;
  if (!WalkRecords(table, found, problems)) return;
  AddRecordProblems(found, problems);
  AddControlProblems(found, problems);
  // A table that names no code page serves the trainer and the tool, but
  // readers that go by the byte take its letters for ASCII and fail.
  // The marking applies only where the words were found to be code page 437.
  if (table.Layout.Header[kLanguageDriverAt] == 0 && found.BeyondAscii && found.Page == CodePage::kCodePage437) {
    problems.push_back({ProblemKind::kNote,
                        "header byte 29 (the language driver) names no code page, so dbfread, python3-dbf and "
                        "in2csv fail on its letters beyond ASCII unless told cp437; \"nelvas-table repair "
                        "--mark-cp437 " + PrintableUtf8(table.Path) + "\" marks it as code page 437"});
  }
}
