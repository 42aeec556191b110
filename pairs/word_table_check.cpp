#include "pairs/word_table_check.h"

#include <sys/stat.h>

#include "pairs/word_pairs.h"
#include "seam/file_ops.h"
#include "table/record_count.h"
#include "text/text_conversion.h"

namespace {

// The fields that hold the words of a pair, and what each holds.
struct WordField {
  const char* Name;     // the field's name
  const char* Meaning;  // what it holds, for the message
};

constexpr WordField kWordFields[] = {{kEsperantoField, "the Esperanto word"}, {kGermanField, "the German word"}};

}  // namespace

std::string FieldFlaw(const char* name, char wanted_type, const char* meaning, bool present, char found_type) {
  const std::string field = name;
  if (!present) return "there is no field " + field + " (" + meaning + ")";
  if (found_type == wanted_type) return "";
  return field + " is of type \"" + GlyphsOfBytes(std::string(1, found_type)) + "\", not \"" +
         std::string(1, wanted_type) + "\" (" + (wanted_type == 'C' ? "character" : "numeric") + ")";
}

std::string WordTableFlaw(const WordTable& table) {
  // FindField sets TableStatus; the opening's status is what callers see.
  const int16_t status = TableStatus;
  std::string flaw;
  for (const WordField& wanted : kWordFields) {
    const int index = FindField(table, wanted.Name);
    const char type = index >= 0 ? table.Fields[index].FieldType : '\0';
    flaw = FieldFlaw(wanted.Name, 'C', wanted.Meaning, index >= 0, type);
    if (!flaw.empty()) break;
  }
  TableStatus = status;
  return flaw;
}

namespace {

// Why the header does not fit the file; empty when it does. A file whose
// state cannot be seen is judged by its records alone.
std::string HeaderPastEnd(const WordTable& table) {
  struct stat status {};
  if (FileOps.Stat(table.TableFile, &status) != 0) return "";
  const uint64_t header_length = uint64_t{table.DataStart} - 1;
  if (static_cast<uint64_t>(status.st_size) >= header_length) return "";
  return "the file is " + std::to_string(status.st_size) + " bytes long and ends inside its " +
         std::to_string(header_length) + "-byte header";
}

std::string CountDisagreement(const WordTable& table, const std::string& shown_file) {
  int32_t present = table.RecordCount;
  const int16_t status = CountRecordsPresent(table, present, kMaxWordRecords);
  if (status != 0) return "its records cannot be counted: " + DescribeTableStatus(status);
  if (present == table.RecordCount) return "";
  // More records than a word table may hold: no count would make it one.
  if (present > kMaxWordRecords) {
    return DescribeCountBeyond(table.RecordCount, kMaxWordRecords) + "; nelvas-table check " + shown_file +
           " tells more";
  }
  return DescribeCountDisagreement(table.RecordCount, present) + "; nelvas-table check " + shown_file +
         " tells more, nelvas-table repair " + shown_file + " sets the count to the records the file holds";
}

}  // namespace

std::string WhyNotServedWhateverItsCount(const WordTable& table) {
  std::string why = HeaderPastEnd(table);
  if (why.empty()) {
    if (const std::string flaw = WordTableFlaw(table); !flaw.empty()) why = "it is no word table: " + flaw;
  }
  return why;
}

std::string WhyTableNotServed(const WordTable& table, const std::string& shown_file) {
  // The judgement reads fields and the file; the opening's status is what callers see.
  const int16_t status = TableStatus;
  std::string why = WhyNotServedWhateverItsCount(table);
  if (why.empty() && table.RecordCount > kMaxWordRecords) {
    why = "it holds " + std::to_string(table.RecordCount) + " records, more than the " +
          std::to_string(kMaxWordRecords) + " the trainer can count";
  }
  if (why.empty()) why = CountDisagreement(table, shown_file);
  TableStatus = status;
  return why;
}
