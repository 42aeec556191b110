// Aspell's pipe protocol (`aspell -a`), as editors speak it, for the two
// questions that spell asks: which words of these texts are unknown, and
// what to suggest for these unknown words.
//
// Each line we send is "^" and text (the "^" keeps a line that begins with
// one of aspell's command characters a text to check); aspell checks it
// word by word and answers with one line per word it does not know
// ("& word count offset: suggestion, ..." or "# word offset" when it has
// no suggestion; "? word 0 offset: guess" when it guessed the word from
// its parts, which it does without suggestions) and an empty line. In terse mode ("!", sent first) it says
// nothing about the words it knows. The offset counts characters from the
// "^", which is character 0.
//
// Finding the unknown words is as fast as `aspell list` when aspell makes
// no suggestions (--dont-suggest) and many texts share a line: a line of
// one text costs aspell a flushed write of its answer. The texts of a line
// are separated by a tab, so that no word spans two texts, and each word's
// offset tells its text. Suggestions are the slow part (most of a second
// for a thousand words): they are asked for each distinct unknown word
// once, one word a line.
//
// The text goes in UTF-8 with --encoding=utf-8: aspell-eo keeps its words in
// ISO 8859-3 and converts, but without the option aspell reads the
// encoding of the locale, and in the C locale "ĉevalo" is cut to "evalo".
// The x-system ("cxevalo") and our "^c" form it does not know at all.
#ifndef NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_
#define NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A language that aspell checks, and where its dictionary comes from.
struct SpellingLanguage {
  const char* Code;     // aspell's --lang, and the language's mark in spell's output
  const char* Name;     // for messages
  const char* Package;  // the Debian package of the dictionary
};

constexpr SpellingLanguage kEsperantoSpelling = {"eo", "Esperanto", "aspell-eo"};
constexpr SpellingLanguage kGermanSpelling = {"de", "German", "aspell-de"};
constexpr const char* kAspellProgram = "aspell";
constexpr const char* kAspellPackage = "aspell";  // the Debian package of aspell itself
constexpr size_t kMostSuggestions = 5;            // suggestions kept per unknown word
constexpr size_t kTextsPerLine = 200;             // texts that share one line of the finding

// The command that finds unknown words, without suggestions.
std::vector<std::string> FindingCommand(const SpellingLanguage& language);
// The command that suggests (--sug-mode=fast: in the normal mode the
// suggestions of a few hundred words take seconds, in this one a fraction
// of that, and they are nearly as good).
std::vector<std::string> SuggestingCommand(const SpellingLanguage& language);

// Whether aspell's output begins with its first line once the dictionary
// is loaded ("@(#) International Ispell ..."); without it, aspell could
// not load the dictionary and said why on its errors.
bool BeginsWithBanner(std::string_view output);

// The first line we send any aspell: terse mode.
std::string FirstAskingLine();
// Appends the line that asks which words of texts[0..count) aspell does
// not know, count at most kTextsPerLine.
void AppendFindingLine(std::string& lines, const std::string* texts, size_t count);
// Appends the line that asks about `text` alone (a word, for its
// suggestions, or a text checked in one go).
void AppendSuggestingLine(std::string& lines, std::string_view text);

// The answers one by one, as aspell writes them: FirstAnswer moves `start`
// past aspell's first line, NextAnswer past the next answer to a line,
// which `answer` then holds (its lines, without the empty line that ends
// it). False while what they look for has not been written whole.
bool FirstAnswer(std::string_view output, size_t& start);
bool NextAnswer(std::string_view output, size_t& start, std::string_view& answer);
// The answer to AppendFindingLine(texts, count): unknown[i] gets the
// unknown words of texts[i], in their order.
void ReadFoundWordsOfLine(std::string_view answer, const std::string* texts, size_t count,
                          std::vector<std::string>* unknown);
// The answer to AppendSuggestingLine(word): at most kMostSuggestions.
std::vector<std::string> ReadSuggestionsOfWord(std::string_view answer, std::string_view word);
// The answer to AppendSuggestingLine(text) for a text checked in one go:
// its unknown words in their order, and the suggestions for each.
void ReadCheckedText(std::string_view answer, std::vector<std::string>& unknown,
                     std::vector<std::vector<std::string>>& suggestions);

// The same for whole outputs. The lines that ask which words of
// texts[0..count) aspell does not know: terse mode first, then
// kTextsPerLine texts a line.
std::string LinesFinding(const std::string* texts, size_t count);
// Reads the answers (aspell's output, first line included) to
// LinesFinding(texts, count): unknown[i] gets the unknown words of
// texts[i], in their order. False when the answers end before every line
// has its own.
bool ReadFoundWords(std::string_view output, const std::string* texts, size_t count,
                    std::vector<std::string>* unknown);

// The lines that ask for suggestions for words[0..count), one a line.
// (Or for texts, each on its line: see ReadCheckedTexts.)
std::string LinesSuggesting(const std::string* words, size_t count);
// Reads the answers to LinesSuggesting(words, count): suggestions[i] gets
// at most kMostSuggestions for words[i]. False when the answers end early.
bool ReadSuggestions(std::string_view output, const std::string* words, size_t count,
                     std::vector<std::string>* suggestions);

// A small table is asked in one go instead: each text on a line of its
// own, with suggestions (LinesSuggesting(texts, count) asks it with the
// suggesting command), which spares a second aspell's start.
// unknown[i] gets the unknown words of texts[i] in their order, and
// suggestions[i] the suggestions of each of them. False when the answers
// end early.
bool ReadCheckedTexts(std::string_view output, size_t count, std::vector<std::string>* unknown,
                      std::vector<std::vector<std::string>>* suggestions);

#endif  // NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_
