/*
 * Turns the argument list into one TrainerCommandLine in a single pass from left to right. Options
 * set fields of the result, and everything else, including whatever follows "--", is collected as
 * an operand. Operands are counted only after the loop, because --help or --version may come after
 * a table name. The first bad option ends the pass with a usage error that carries nothing parsed
 * before it.
 */
#include "trainer/command_line.h"

namespace {

TrainerCommandLine UsageError(const std::string& problem) {
  TrainerCommandLine line;
  line.Request = TrainerRequest::kUsageError;
  line.Problem = problem;
  return line;
}

// A lone "-" is not an option and so counts as an operand.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// N of "--due=N": a whole number from 1 to kMostDueWords in decimal digits.
bool ReadDueWords(const std::string& text, int& words) {
  // Six digits hold kMostDueWords (131070) and keep the sum below from overflowing an int.
  // "000030" still reads as 30, but "0000030" is refused.
  if (text.empty() || text.size() > 6) return false;
  words = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    words = words * 10 + (c - '0');
  }
  return words >= 1 && words <= kMostDueWords;
}

constexpr const char* kSpeakPrefix = "--speak=";

// The languages of "--speak=LANG" into `line`; false for another LANG.
bool TakeSpokenLanguages(const std::string& languages, TrainerCommandLine& line) {
  line.Speak = true;
  line.SpeakEsperanto = languages == "eo" || languages == "both";
  line.SpeakGerman = languages == "de" || languages == "both";
  return line.SpeakEsperanto || line.SpeakGerman;
}

}  // namespace

TrainerCommandLine ParseTrainerCommandLine(const std::vector<std::string>& arguments) {
  TrainerCommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && IsOption(argument)) {
      if (argument == "--help" || argument == "-h") {
        line.Request = TrainerRequest::kHelp;
      } else if (argument == "--version") {
        line.Request = TrainerRequest::kVersion;
      } else if (argument == "--speak") {
        // Leaves the language flags alone, so "--speak=de --speak" still speaks German only.
        line.Speak = true;
      } else if (argument == "--due") {
        line.DueWords = kDefaultDueWords;
      } else if (argument.rfind("--due=", 0) == 0) {
        if (!ReadDueWords(argument.substr(6), line.DueWords)) {
          return UsageError("--due=N takes a number of words from 1 to " + std::to_string(kMostDueWords));
        }
      } else if (argument.rfind(kSpeakPrefix, 0) == 0) {
        if (!TakeSpokenLanguages(argument.substr(std::string(kSpeakPrefix).size()), line)) {
          return UsageError("--speak takes eo, de or both: " + argument);
        }
      } else if (argument == "--cursor-follows") {
        line.CursorFollows = true;
      } else {
        return UsageError("unknown option " + argument);
      }
    } else {
      line.Arguments.push_back(argument);
    }
  }
  // One table at most, and none beside --help or --version.
  const size_t allowed = line.Request == TrainerRequest::kRun ? 1 : 0;
  // The operand named is the first one too many: Arguments[1] for a run, Arguments[0] beside
  // --help.
  if (line.Arguments.size() > allowed) return UsageError("extra operand " + line.Arguments[allowed]);
  return line;
}
