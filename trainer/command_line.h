// The trainer's command line: at most one table name, or one of the
// options that work without a terminal. Anything else is a usage error, so
// that a mistyped option is never taken for the name of a table.
#ifndef NELVAS_TRAINER_COMMAND_LINE_H_
#define NELVAS_TRAINER_COMMAND_LINE_H_

#include <string>
#include <vector>

// What the command line asks for.
enum class TrainerRequest {
  kRun,      // run the session; Arguments holds the table name or nothing
  kHelp,     // --help or -h: the usage text on standard output
  kVersion,  // --version
  kUsageError,
};

struct TrainerCommandLine {
  TrainerRequest Request = TrainerRequest::kRun;
  std::vector<std::string> Arguments;  // for kRun: empty (ask for the name) or the one name
  bool Speak = false;                  // --speak: the drills and the look-up speak their words
  bool SpeakEsperanto = true;          // with Speak: the Esperanto words (--speak, --speak=eo, --speak=both)
  bool SpeakGerman = false;            // with Speak: the German words (--speak=de, --speak=both)
  bool CursorFollows = false;          // --cursor-follows: the cursor on the item a screen marks
  int DueWords = 0;                    // --due[=N]: the words of the due drill before the main menu, 0 for none
  std::string Problem;                 // for kUsageError: what is wrong, for standard error
};

// The words a due drill asks at most when --due gives no number.
constexpr int kDefaultDueWords = 30;
// The most that --due=N takes: every word of a full table in both directions.
constexpr int kMostDueWords = 2 * 65535;

// Reads the arguments after the program's name. "--speak" (or
// "--speak=eo", "--speak=de", "--speak=both"), "--cursor-follows" and
// "--due[=N]" may stand anywhere before "--"; "--" ends the options, so a
// table whose name begins with "-" can still be named: nelvas -- -x.dbf.
TrainerCommandLine ParseTrainerCommandLine(const std::vector<std::string>& arguments);

#endif  // NELVAS_TRAINER_COMMAND_LINE_H_
