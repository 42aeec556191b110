/*
 * Judges whether a table can be served by running the one layout judgement over its file and
 * turning the outcome into a sentence, empty when nothing is wrong. Both table checks put
 * TableStatus back to the value they found.
 */
#include "pairs/word_table_check.h"

#include "pairs/table_judgement.h"
#include "text/text_conversion.h"


std::string FieldFlaw(const char* name, char wanted_type, const char* meaning, bool present, char found_type) {
  const std::string field = name;
  if (!present) return "there is no field " + field + " (" + meaning + ")";
  if (found_type == wanted_type) return "";
  // A field F1 found as "N" where "C" is wanted gives: F1 is of type "N", not "C" (character).
  return field + " is of type \"" + GlyphsOfBytes(std::string(1, found_type)) + "\", not \"" +
         std::string(1, wanted_type) + "\" (" + (wanted_type == 'C' ? "character" : "numeric") + ")";
}

std::string WhyNotServedWhateverItsCount(const WordTable& table) {
  // The judgement reads the file; the opening's status is what callers see.
  const int16_t status = TableStatus;
  LayoutJudgement judged;
  std::string why;
  if (const int16_t failed = JudgeTableLayout(table.TableFile, judged)) {
    why = "it cannot be read: " + DescribeTableStatus(failed);
  } else {
    for (const TableProblem& problem : judged.Problems) {
      // Problems that concern the header's count are passed over here, so a table whose only flaw
      // is its count gives an empty answer, while WhyTableNotServed can still name it.
      if (problem.KeepsFromServing && problem.Count == CountFlaw::kNone) {
        why = problem.Text;
        break;
      }
    }
  }
  TableStatus = status;
  return why;
}

std::string WhyTableNotServed(const WordTable& table, const std::string& shown_file) {
  const int16_t status = TableStatus;
  LayoutJudgement judged;
  const int16_t failed = JudgeTableLayout(table.TableFile, judged);
  const std::string why =
      failed != 0 ? "it cannot be read: " + DescribeTableStatus(failed) : WhyNotServed(judged, shown_file);
  TableStatus = status;
  return why;
}
