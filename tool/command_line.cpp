/*
 * Splits a subcommand's arguments into operands and options, then settles help and usage errors
 * before the subcommand does any work. ReadCommandLine drives it: ParseArguments walks the
 * arguments once, handing those that start with "--" to TakeOption, and stops at the first error.
 * Subcommands then query the result with HasOption and OptionValue, and can turn a value into a
 * number with ReadWholeNumber.
 */
#include "tool/command_line.h"

#include <cstdio>

#include "tool/nearest_name.h"
#include "tool/tool_commands.h"

namespace {

const KnownOption* FindOption(const std::vector<KnownOption>& known, const std::string& name) {
  for (const KnownOption& option : known) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

// Takes the option at arguments[i] (which starts with "--"); advances i past its value.
void TakeOption(const std::vector<std::string>& arguments, size_t& i, const std::vector<KnownOption>& known,
                ParsedArguments& parsed) {
  const std::string& argument = arguments[i];
  const size_t equals = argument.find('=');
  // The name lies between "--" and "=": in "--width=40" the "=" is at 8, so 8 - 2 = 6 characters
  // are taken.
  const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  if (name == "help") {
    parsed.Help = true;
    return;
  }
  const KnownOption* option = FindOption(known, name);
  if (option == nullptr) {
    std::vector<std::string> names;
    for (const KnownOption& option : known) names.emplace_back(option.Name);
    const std::string nearest = NearestName(name, names);
    parsed.Error = "unknown option " + argument + (nearest.empty() ? "" : "; did you mean --" + nearest + "?");
    return;
  }
  if (!option->TakesValue) {
    if (equals != std::string::npos) parsed.Error = "the option --" + name + " takes no value";
    parsed.Options.emplace_back(name, "");
    return;
  }
  if (equals != std::string::npos) {
    parsed.Options.emplace_back(name, argument.substr(equals + 1));
  } else if (i + 1 < arguments.size()) {
    // The next argument is the value whatever it looks like, even "--help" or "--". Advancing i
    // keeps the caller's loop from reading it again as an option or operand.
    parsed.Options.emplace_back(name, arguments[++i]);
  } else {
    parsed.Error = "the option --" + name + " needs a value";
  }
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, const std::vector<KnownOption>& known) {
  ParsedArguments parsed;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size() && parsed.Error.empty(); ++i) {
    const std::string& argument = arguments[i];
    // The test for an empty argument stands before argument[0] is looked at, and an empty argument
    // counts as an operand. "-5" is an unknown option unless "--" came earlier.
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      parsed.Operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "-h") {
      parsed.Help = true;
    } else if (argument.compare(0, 2, "--") == 0) {
      TakeOption(arguments, i, known, parsed);
    } else {
      parsed.Error = "unknown option " + argument;
    }
  }
  return parsed;
}

bool HasOption(const ParsedArguments& parsed, const std::string& name) {
  for (const auto& option : parsed.Options) {
    if (option.first == name) return true;
  }
  return false;
}

std::string OptionValue(const ParsedArguments& parsed, const std::string& name) {
  std::string value;
  for (const auto& option : parsed.Options) {
    // Runs on without a break so that a repeated option's last value wins. An option not given
    // yields "", just like a flag, so HasOption is needed to tell them apart.
    if (option.first == name) value = option.second;
  }
  return value;
}

bool ReadWholeNumber(const std::string& text, int low, int high, int& number) {
  // Nine digits reach at most 999,999,999, which fits a 32-bit int, so the sum below cannot
  // overflow. Leading zeros count towards the nine. On failure number is left untouched.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  number = value;
  return true;
}

ParsedArguments ReadCommandLine(const std::vector<std::string>& arguments, const CommandSyntax& syntax) {
  ParsedArguments parsed = ParseArguments(arguments, syntax.Options);
  const size_t operands = parsed.Operands.size();
  // Assumed ended until the last branch finds nothing to answer.
  parsed.Ended = true;
  // Help is tested before the error, so "--help --bogus" prints the help. In "--bogus --help"
  // parsing stops at the first argument, and the result is a usage error.
  if (parsed.Help) {
    std::fputs(syntax.Help, stdout);
    parsed.ExitCode = kExitSuccess;
  } else if (!parsed.Error.empty()) {
    parsed.ExitCode = ReportUsageError(syntax.Name, parsed.Error);
  } else if (operands < syntax.Operands || (operands > syntax.Operands && !syntax.MoreOperands)) {
    parsed.ExitCode = ReportUsageError(syntax.Name, syntax.OperandsWanted);
  } else {
    parsed.Ended = false;
  }
  return parsed;
}
