// Aspell's answers read back into unknown words and suggestions, and the
// lines that ask.
#include "tool/language/aspell_pipe.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kBanner = "@(#) International Ispell Version 3.1.20 (but really Aspell 0.60.8)\n";

// Each text's unknown words, "|" between words, ";" after each text.
std::string Described(const std::vector<std::vector<std::string>>& lists) {
  std::string text;
  for (const auto& list : lists) {
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "|" : "") + list[i];
    text += ";";
  }
  return text;
}

struct FoundCase {
  const char* Name;
  std::vector<std::string> Texts;  // the texts asked about
  std::string Answers;             // what aspell wrote after its first line
  bool Complete;                   // whether every line has its answer
  std::string Expected;            // Described() of the unknown words
};

// Offsets count characters from the "^": "la hundoo\tĉevallo\tsxipo kaj katoo"
// puts hundoo at 4, ĉevallo at 11, sxipo at 19 and katoo at 29.
const FoundCase kFoundCases[] = {
    {"every word known", {"la hundo", "ĉevalo"}, "\n", true, ";;"},
    {"each word to the text that holds it, in order",
     {"la hundoo", "ĉevallo", "sxipo kaj katoo"}, "# hundoo 4\n# ĉevallo 11\n# sxipo 19\n# katoo 29\n\n", true,
     "hundoo;ĉevallo;sxipo|katoo;"},
    {"suggestions, given or not, change nothing", {"la hundoo"}, "& hundoo 2 4: hundo, hundoj\n\n", true, "hundoo;"},
    {"a word guessed from its parts is unknown", {"needifina"}, "? needifina 0 1: ne+edifi+na\n\n", true,
     "needifina;"},
    {"known words and roots, outside terse mode, are passed over", {"la hundo"}, "*\n+ hunda\n-\n\n", true, ";"},
    {"a tab or line end in a text counts as one character", {"a\tb\nhundoo", "katoo"}, "# hundoo 5\n# katoo 12\n\n",
     true, "hundoo;katoo;"},
    {"answers that end early", {"la hundoo"}, "# hundoo 4\n", false, "hundoo;"},
    {"a line that cannot be read is passed over", {"la hundoo"}, "# hundoo\n& x y\n# \n\n", true, ";"},
};

TEST(AspellAnswersTest, FindsTheUnknownWordsOfEachText) {
  for (const FoundCase& c : kFoundCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<std::string>> unknown(c.Texts.size());
    EXPECT_EQ(ReadFoundWords(kBanner + c.Answers, c.Texts.data(), c.Texts.size(), unknown.data()), c.Complete);
    EXPECT_EQ(Described(unknown), c.Expected);
  }
}

TEST(AspellAnswersTest, ManyTextsShareALineAndEachLineHasItsAnswer) {
  std::vector<std::string> texts(kTextsPerLine + 1, "bona");
  texts[kTextsPerLine - 1] = "hundoo";  // the last of the first line
  texts[kTextsPerLine] = "katoo";       // the first of the second
  const std::string lines = LinesFinding(texts.data(), texts.size());
  EXPECT_EQ(lines.rfind("\thundoo\n^katoo\n"), lines.size() - 15);
  std::string answers = kBanner;
  answers += "# hundoo " + std::to_string(1 + 5 * (kTextsPerLine - 1)) + "\n\n# katoo 1\n\n";
  std::vector<std::vector<std::string>> unknown(texts.size());
  EXPECT_TRUE(ReadFoundWords(answers, texts.data(), texts.size(), unknown.data()));
  EXPECT_EQ(unknown[kTextsPerLine - 1], std::vector<std::string>{"hundoo"});
  EXPECT_EQ(unknown[kTextsPerLine], std::vector<std::string>{"katoo"});
  const std::string first_line_only = std::string(kBanner) += "\n";
  EXPECT_FALSE(ReadFoundWords(first_line_only, texts.data(), texts.size(), unknown.data()))
      << "the second line has no answer";
}

TEST(AspellAnswersTest, AsksInTerseModeEachLineBehindACaret) {
  // The caret keeps "*hundo" or "#" at the start of a line from being
  // read as one of aspell's commands.
  const std::vector<std::string> texts = {"*hundo", "# ĉu", "der\tHund"};
  EXPECT_EQ(LinesFinding(texts.data(), texts.size()), "!\n^*hundo\t# ĉu\tder Hund\n");
  EXPECT_EQ(LinesFinding(texts.data(), 0), "!\n");
  EXPECT_EQ(LinesSuggesting(texts.data(), 2), "!\n^*hundo\n^# ĉu\n");
}

struct SuggestionCase {
  const char* Name;
  std::string Answers;   // what aspell wrote after its first line, for "hundoo" and "katoo"
  bool Complete;         // whether both words have their answer
  std::string Expected;  // Described() of the suggestions
};

const SuggestionCase kSuggestionCases[] = {
    {"each word its own", "& hundoo 3 1: hundo, hundoj, hundon\n\n# katoo 1\n\n", true, "hundo|hundoj|hundon;;"},
    {"at most five", "& hundoo 7 1: a, b, c, d, e, f, g\n\n\n", true, "a|b|c|d|e;;"},
    {"a suggestion of two words stays whole", "& hundoo 2 1: hun doo, hun-doo\n\n\n", true, "hun doo|hun-doo;;"},
    {"the word's own line wins over a part of it", "& hun 1 1: x\n& hundoo 1 1: hundo\n& doo 1 4: y\n\n\n", true,
     "hundo;;"},
    {"answers that end early", "& hundoo 1 1: hundo\n\n", false, "hundo;;"},
    {"no answers at all", "", false, ";;"},
};

TEST(AspellAnswersTest, ReadsTheSuggestionsOfEachWord) {
  const std::vector<std::string> words = {"hundoo", "katoo"};
  for (const SuggestionCase& c : kSuggestionCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<std::string>> suggestions(words.size());
    EXPECT_EQ(ReadSuggestions(kBanner + c.Answers, words.data(), words.size(), suggestions.data()), c.Complete);
    EXPECT_EQ(Described(suggestions), c.Expected);
  }
}

TEST(AspellAnswersTest, AnswersWithoutTheFirstLineAreNone) {
  const std::vector<std::string> words = {"hundoo"};
  std::vector<std::vector<std::string>> found(1);
  EXPECT_FALSE(BeginsWithBanner("Error: No word lists can be found for the language \"eo\".\n"));
  EXPECT_TRUE(BeginsWithBanner(kBanner));
  EXPECT_FALSE(ReadFoundWords("", words.data(), 1, found.data()));
  EXPECT_FALSE(ReadSuggestions("", words.data(), 1, found.data()));
}

}  // namespace
