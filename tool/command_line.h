// The arguments of one subcommand: its operands and its options.
//
// Options are "--name", "--name VALUE" or "--name=VALUE" and may stand
// anywhere after the subcommand; "--" ends them, and "-" alone is an operand
// (standard input). "-h" is "--help".
#ifndef NELVAS_TOOL_COMMAND_LINE_H_
#define NELVAS_TOOL_COMMAND_LINE_H_

#include <string>
#include <vector>

// An option a subcommand knows.
struct KnownOption {
  const char* Name;  // without the leading "--"
  bool TakesValue;   // whether a value follows it
};

struct ParsedArguments {
  std::vector<std::string> Operands;                          // in the order given
  std::vector<std::pair<std::string, std::string>> Options;  // name and value ("" for flags)
  bool Help = false;                                          // --help or -h was given
  std::string Error;                                          // empty when the arguments parsed
  bool Ended = false;  // ReadCommandLine answered the command line already (help, usage error)
  int ExitCode = 0;    // the exit code to end with when Ended
};

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, const std::vector<KnownOption>& known);

// What a subcommand's command line holds.
struct CommandSyntax {
  const char* Name;                  // the subcommand, as its usage errors name it
  const char* Help;                  // the text that --help prints
  std::vector<KnownOption> Options;  // the options it knows
  size_t Operands;                   // how many operands it takes
  const char* OperandsWanted;        // the usage error for another number of operands
  bool MoreOperands = false;         // whether more than Operands may follow
};

// The arguments parsed by `syntax`, and the preamble that every subcommand
// shares: --help prints the help (exit 0), a wrong option or number of
// operands is a usage error (exit 2); Ended then says that the subcommand
// returns ExitCode at once.
ParsedArguments ReadCommandLine(const std::vector<std::string>& arguments, const CommandSyntax& syntax);

// Whether the option was given, and its last value.
bool HasOption(const ParsedArguments& parsed, const std::string& name);
std::string OptionValue(const ParsedArguments& parsed, const std::string& name);

// A whole number from `low` to `high` written in decimal digits alone.
bool ReadWholeNumber(const std::string& text, int low, int high, int& number);

#endif  // NELVAS_TOOL_COMMAND_LINE_H_
