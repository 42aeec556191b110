// Aspell's answers read back into unknown words, and the lines that ask.
#include "tool/language/aspell_pipe.h"

#include <gtest/gtest.h>

namespace {

const std::vector<SpellingEntry> kEntries = {{3, "la hundoo"}, {5, "ĉevalo"}, {8, "sxipo kaj katoo"}};

std::string Described(const std::vector<Misspelling>& misspellings) {
  std::string text;
  for (const Misspelling& m : misspellings) {
    text += std::to_string(m.Record) + ":" + m.Word;
    for (const std::string& s : m.Suggestions) text += "|" + s;
    text += ";";
  }
  return text;
}

struct AnswersCase {
  const char* Name;
  std::string Answers;   // what aspell wrote after its first line
  bool Complete;         // whether every entry has its answer
  std::string Expected;  // Described() of the unknown words
};

const AnswersCase kCases[] = {
    {"every word known", "\n\n\n", true, ""},
    {"one unknown word in the first entry", "& hundoo 3 4: hundo, hundoj, hundon\n\n\n\n", true,
     "3:hundoo|hundo|hundoj|hundon;"},
    {"two in one entry, in their order", "\n\n& sxipo 3 1: skipo, slipo, stipo\n# katoo 11\n\n", true,
     "8:sxipo|skipo|slipo|stipo;8:katoo;"},
    {"at most five suggestions", "\n& ĉevallo 7 1: a, b, c, d, e, f, g\n\n\n", true, "5:ĉevallo|a|b|c|d|e;"},
    {"a suggestion of two words stays whole", "& hundoo 2 4: hun doo, hun-doo\n\n\n\n", true,
     "3:hundoo|hun doo|hun-doo;"},
    {"known words and roots, outside terse mode, are passed over", "*\n+ hunda\n-\n\n\n\n", true, ""},
    {"answers that end early", "& hundoo 1 4: hundo\n\n", false, "3:hundoo|hundo;"},
    {"a last line without its line end", "\n\n", false, ""},
};

TEST(AspellAnswersTest, ReadsTheUnknownWordsOfEachEntry) {
  for (const AnswersCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<Misspelling> found;
    EXPECT_EQ(ReadAnswers(c.Answers, kEntries, found), c.Complete);
    EXPECT_EQ(Described(found), c.Expected);
  }
}

TEST(AspellAnswersTest, AsksInTerseModeOneLinePerEntryEachBehindACaret) {
  // The caret keeps "*hundo" or "#" at the start of an entry from being
  // read as one of aspell's commands.
  EXPECT_EQ(LinesAsking({{1, "*hundo"}, {2, "# ĉu"}, {4, "der Hund"}}), "!\n^*hundo\n^# ĉu\n^der Hund\n");
  EXPECT_EQ(LinesAsking({}), "!\n");
}

}  // namespace
