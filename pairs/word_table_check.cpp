#include "pairs/word_table_check.h"

#include "pairs/word_pairs.h"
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
