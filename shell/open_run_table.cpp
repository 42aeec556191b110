#include "shell/open_run_table.h"

#include "pairs/table_judgement.h"
#include "pairs/word_table_check.h"
#include "table/table_code_page.h"
#include "text/text_conversion.h"

namespace {

// A name in a message for standard error, its control characters escaped:
// a name can hold escape sequences meant for the learner's terminal.
std::string Quoted(const std::string& text) { return "\"" + PrintableUtf8(text) + "\""; }

}  // namespace

void ReleaseRunTable(WordTable& table) {
  table = WordTable{};
  table.TableFile = -1;
}

namespace {

// Opens and judges the table as OpenRunTable does, its code page aside.
bool OpenServedTable(WordTable& table, const std::string& name, std::string& why) {
  OpenTable(table, name);
  if (TableStatus == kNotATable) {
    // The storage's limits refused it: the one judgement says why, as check does.
    why = WhyFileNotServed(TableFileName(name));
    if (why.empty()) why = DescribeTableStatus(TableStatus);
  } else if (table.TableFile < 0) {
    why = DescribeTableStatus(TableStatus);
  } else {
    why = WhyTableNotServed(table, Quoted(TableFileName(name)));
  }
  if (why.empty()) return true;
  // Nothing was written: the closing leaves every byte as it was.
  if (table.TableFile >= 0) CloseTable(table);
  ReleaseRunTable(table);
  return false;
}

}  // namespace

bool OpenRunTable(WordTable& table, const std::string& name, std::string& why) {
  if (!OpenServedTable(table, name, why)) return false;
  // Its words are shown, judged and added in the code page they are in;
  // one that cannot be read stays code page 437, as the storage reads it.
  CodePageJudgement judged;
  JudgeTableCodePage(table, TableFileName(name), judged);
  return true;
}

bool OpenRunTableOfPage(WordTable& table, const std::string& name, CodePage page, std::string& why) {
  if (!OpenServedTable(table, name, why)) return false;
  table.WordCodePage = page;
  return true;
}
