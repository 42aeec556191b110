// nelvas-table edit: one pair changed in place, for a word mistyped when it
// was added or a level to be set by hand.
#include <cstdio>

#include "table/record_blocks.h"
#include "text/code_pages.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/tables/code_page_driver.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"
#include "tool/workbench/pair_text.h"

namespace {

constexpr const char* kEditHelp =
    "Usage: nelvas-table edit FILE RECORD [--eo WORD] [--de WORD]\n"
    "         [--level-de N] [--level-ed N]\n"
    "Changes the pair in record RECORD (from 1, as find shows it) of the word\n"
    "table FILE: its Esperanto word, its German word (both UTF-8), its level\n"
    "German to Esperanto (D->E) or its level Esperanto to German (E->D), 0 to 9.\n"
    "Words are written in the table's code page (what check names); a word too\n"
    "long for its field, or with a letter the code page cannot hold, is refused\n"
    "with the reason, never cut; so are an empty word, and any word for a table\n"
    "whose code page is not known.\n"
    "Prints the pair before and after. Refused while a trainer or another\n"
    "nelvas-table has the table open.\n";

// One change asked for on the command line.
struct FieldChange {
  const char* Field;  // F1, F2, F12 or F21
  std::string Bytes;  // what goes into it, in the table's form
  bool IsLevel;       // a level field, written as a number
};

// The word of option `option` in the table's form, checked against its field.
bool WordChange(const ParsedArguments& parsed, const char* option, const char* field, const WordTable& table,
                std::vector<FieldChange>& changes, std::string& problem) {
  if (!HasOption(parsed, option)) return true;
  const std::string& word = OptionValue(parsed, option);
  // In the table's code page; a table whose page is not known is refused before.
  const CodePage page = TakesNewWords(table.WordCodePage) ? table.WordCodePage : CodePage::kCodePage437;
  const StoredText text = Utf8AsStored(page, word);
  const int index = FieldIndex(table, field);
  if (word.find_first_not_of(' ') == std::string::npos) {
    // As import refuses it: the table pads words with blanks, so an empty
    // word leaves a pair that shows nothing on the trainer's screens.
    problem = std::string("--") + option + ": the " + (option == std::string("eo") ? "Esperanto" : "German") +
              " word is empty; a pair needs both its words (delete removes a pair)";
  } else if (!text.Fits) {
    problem = std::string("--") + option + ": the word cannot be stored in the table: " + text.Problem;
  } else if (FirstControlByte(text.Bytes) >= 0) {
    problem = std::string("--") + option + ": the word holds a character that stands for the control byte " +
              std::to_string(FirstControlByte(text.Bytes)) + ", which the trainer cannot show";
  } else if (text.Bytes.size() > table.Fields[index].Length) {
    problem = std::string("--") + option + ": the word takes " + std::to_string(text.Bytes.size()) +
              (page == CodePage::kCodePage437 ? " characters" : std::string(" bytes in ") + CodePageName(page)) +
              " in the table, but field " + field + " holds " +
              std::to_string(table.Fields[index].Length);
  } else {
    changes.push_back({field, text.Bytes, false});
    return true;
  }
  return false;
}

bool LevelChange(const ParsedArguments& parsed, const char* option, const char* field,
                 std::vector<FieldChange>& changes, std::string& problem) {
  if (!HasOption(parsed, option)) return true;
  int level = 0;
  if (!ReadWholeNumber(OptionValue(parsed, option), 0, 9, level)) {
    problem = std::string("--") + option + " takes a level from 0 to 9";
    return false;
  }
  changes.push_back({field, std::to_string(level), true});
  return true;
}

bool CollectChanges(const ParsedArguments& parsed, const WordTable& table, std::vector<FieldChange>& changes,
                    std::string& problem) {
  return WordChange(parsed, "eo", kEsperantoField, table, changes, problem) &&
         WordChange(parsed, "de", kGermanField, table, changes, problem) &&
         LevelChange(parsed, "level-de", kLevelFieldDE, changes, problem) &&
         LevelChange(parsed, "level-ed", kLevelFieldED, changes, problem);
}

bool WritesWords(const std::vector<FieldChange>& changes) {
  for (const FieldChange& change : changes) {
    if (!change.IsLevel) return true;
  }
  return false;
}

// The current record's field bytes with every change made, as the storage
// would write each field; the fields of a change the table cannot take
// (a level field of another type) stay as they are.
std::vector<uint8_t> ChangedRecord(const WordTable& table, const std::vector<FieldChange>& changes) {
  std::vector<uint8_t> fields = table.RecordBuffer;
  for (const FieldChange& change : changes) {
    const FieldValue value = change.IsLevel ? LevelFieldValue(std::stoi(change.Bytes)) : FieldValue{change.Bytes, 0, false};
    std::string bytes;
    const int index = FieldIndex(table, change.Field);
    if (index < 0 || FormFieldBytes(table, change.Field, value, bytes) != 0) continue;
    std::copy(bytes.begin(), bytes.end(), fields.begin() + table.Fields[index].Offset);
  }
  return fields;
}

// All changes in one write: a kill at any moment leaves the pair as it was
// or as it is asked to be, never half changed. Returns the write's status.
int16_t ApplyChanges(WordTable& table, const std::vector<FieldChange>& changes) {
  return PutRecordFields(table, ChangedRecord(table, changes));
}

// The pair of record `k` as `record` holds it, in a line after `when`.
std::string ShownPair(const char* when, TableImage& image, const std::vector<uint8_t>& record, int32_t k) {
  image.Handle.RecordBuffer = record;
  return std::string(when) + "\t" + PairLine(image, k);
}

}  // namespace

int RunEdit(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments, {"edit", kEditHelp, {{"eo", true}, {"de", true}, {"level-de", true}, {"level-ed", true}}, 2,
                  "give FILE and RECORD"});
  if (parsed.Ended) return parsed.ExitCode;
  WordTable table{};
  TableImage image{};
  if (const int refused = OpenTableForOneChange(parsed.Operands[0], "edit", table, image)) return refused;
  std::vector<FieldChange> changes;
  std::string problem;
  int k = 0;
  if (!ReadWholeNumber(parsed.Operands[1], 1, image.RecordCount, k)) {
    problem = "\"" + parsed.Operands[1] + "\" is no record of the table (it has " +
              CountOf(image.RecordCount, "record") + ")";
  } else if (CollectChanges(parsed, table, changes, problem) && changes.empty()) {
    problem = "give at least one of --eo, --de, --level-de and --level-ed";
  }
  if (!problem.empty()) {
    CloseTable(table);
    return ReportUsageError("edit", problem);
  }
  // Levels are digits, alike in every code page; words are not.
  if (WritesWords(changes) && !TakesNewWords(table.WordCodePage)) {
    CloseTable(table);
    return RefuseUnknownCodePage("cannot edit " + image.Path, image.Path, image.CodePage);
  }
  // The record is read whole, flag to last field (a table without the
  // end-of-file marker holds no byte after its last record): the fields
  // not changed are written back as they were read, never after a read
  // that failed.
  RecordBlock record;
  int16_t status = ReadRecordBlock(table, k, 1, record);
  if (status == 0) status = LoadBlockRecord(table, record, k);
  if (status != 0) {
    ReportError("cannot edit " + image.Path + ": record " + std::to_string(k) + " cannot be read: " +
                DescribeTableStatus(status));
    CloseTable(table);
    return kExitFileError;
  }
  const std::string before = ShownPair("before", image, table.RecordBuffer, k);
  const int16_t written = ApplyChanges(table, changes);
  const std::vector<uint8_t> after = table.RecordBuffer;  // as written, when every write went well
  const int16_t synced = written == 0 && WriteFailure == 0 ? SyncTable(table) : 0;
  CloseTable(table);
  // The change's own write first; then what the header's rewrite at closing noted.
  const int16_t failure = written != 0 ? written : WriteFailure;
  if (failure != 0) {
    std::fputs(before.c_str(), stdout);
    ReportError("the change to " + image.Path + " may not have reached the file: " + DescribeTableStatus(failure));
    return kExitFileError;
  }
  // The pair before and after is the one record of the edit: a script that
  // saw no output would otherwise edit again.
  ShowRecordOfAChange(before + ShownPair("after", image, after, k), "the pair before and after it");
  return ReportIfNotDurable(image.Path, synced);
}
