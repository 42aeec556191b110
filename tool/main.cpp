// nelvas-table: creates word tables for the trainer and brings words in and out.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tool/nearest_name.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

#ifndef NELVAS_VERSION
// Stands in when the build defines no version. A build that defines one must make it a string,
// because --version hands it to printf for a %s.
#define NELVAS_VERSION "unknown"
#endif

namespace {

// Goes to standard output when help was asked for and to standard error when the command line was
// wrong, so a pipe never receives it in place of data. The text is written by hand: a new entry in
// kSubcommands needs its own line here.
constexpr const char* kUsage =
    "Usage: nelvas-table SUBCOMMAND [ARGUMENTS]\n"
    "Creates word tables for the trainer nelvas and brings words in and out.\n"
    "\n"
    "  new FILE [--width N]            create an empty word table\n"
    "  import FILE LIST [OPTIONS]      append the pairs of a CSV or TSV list; LIST -\n"
    "                                  reads standard input\n"
    "  export FILE [OPTIONS]           write every pair with its levels as CSV or TSV\n"
    "  check FILE                      report what is wrong with a table\n"
    "  repair FILE                     set the header's record count to the records\n"
    "                                  the file holds\n"
    "  find FILE TEXT [--eo|--de]      list the pairs whose word holds TEXT\n"
    "  edit FILE RECORD [--eo WORD] [--de WORD] [--level-de N] [--level-ed N]\n"
    "                                  change one pair\n"
    "  delete FILE RECORD...           remove records for good\n"
    "  pack FILE                       remove the records flagged deleted\n"
    "  dedupe FILE [--dry-run]         remove pairs stored twice\n"
    "  stats FILE                      words per level as bars\n"
    "  history FILE [--svg OUT.svg]    progress over time, from the session journal\n"
    "  due FILE                        the levels due today, from the session journal\n"
    "  merge [--path TABLE] BASE OURS THEIRS\n"
    "                                  join two tables changed apart (git's merge)\n"
    "  pairs FILE                      every pair on a line of its own (git diff)\n"
    "  spell FILE [--eo|--de]          the words that aspell's dictionaries lack\n"
    "  say FILE RECORD [--de] [--wav OUT]\n"
    "                                  speak a pair's word (espeak-ng), or write WAV\n"
    "\n"
    "nelvas-table SUBCOMMAND --help tells more about each; see also nelvas-table(1).\n"
    "\n"
    "Exit codes, the same for every subcommand:\n"
    "  0  done\n"
    "  1  done, but not all: lines of a list not stored, problems that check found\n"
    "     in a word table, words that spell found in no dictionary, no word for say,\n"
    "     no pair found by find, conflicts that merge named\n"
    "  2  wrong command line: unknown subcommand or option, missing or bad argument\n"
    "  3  a file could not be used: missing, unreadable, no word table the\n"
    "     subcommand can work on, in use by a trainer, or output that could not be\n"
    "     written (also standard output), aspell or espeak-ng missing; nothing was\n"
    "     changed, unless the message says what was\n"
    "  4  the change was made, but may not have reached the disk\n";

// Run gets only the words behind the subcommand, and what it returns becomes the exit code of the
// process, unless finishing standard output fails in main.
struct Subcommand {
  const char* Name;                                    // the word on the command line
  int (*Run)(const std::vector<std::string>&);         // what runs it
};

// Both the dispatch and the "did you mean" suggestions read this table, so an entry here serves
// both. Names must differ: the first match runs, and a second entry of the same name would never
// be reached.
constexpr Subcommand kSubcommands[] = {
    {"new", RunNew},       {"import", RunImport}, {"export", RunExport}, {"check", RunCheck},  {"repair", RunRepair},
    {"find", RunFind},     {"edit", RunEdit},     {"delete", RunDelete}, {"pack", RunPack},
    {"dedupe", RunDedupe}, {"stats", RunStats},   {"history", RunHistory}, {"due", RunDue},
    {"merge", RunMerge},   {"pairs", RunPairs},   {"spell", RunSpell},   {"say", RunSay}};

// The subcommand named on the command line, run; its exit code.
int RunSubcommand(int argc, char** argv) {
  // Must stay ahead of the first use of argv[1], which names no subcommand when the tool is called
  // bare.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  // Looks at the first word only: "import --help" passes by here and reaches RunImport with
  // "--help" among its arguments.
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(kUsage, stdout);
    return kExitSuccess;
  }
  if (name == "--version") {
    std::printf("nelvas-table %s\n", NELVAS_VERSION);
    return kExitSuccess;
  }
  // With "find FILE TEXT" argc is 4, so the range holds FILE and TEXT; with a subcommand alone it
  // is empty.
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  for (const Subcommand& subcommand : kSubcommands) {
    if (name == subcommand.Name) return subcommand.Run(arguments);
  }
  std::vector<std::string> names;
  for (const Subcommand& subcommand : kSubcommands) names.emplace_back(subcommand.Name);
  // The result is only suggested, never run. "exprot" is one swap from "export", and 1 * 3 is not
  // above its 6 letters, so it is offered. "de" begins both "delete" and "dedupe", so the count of
  // mistakes decides and gives "due", one letter away.
  const std::string nearest = NearestName(name, names);
  ReportError("unknown subcommand \"" + name + "\"" +
              (nearest.empty() ? std::string() : "; did you mean \"" + nearest + "\"?"));
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// The subcommand run; when the system gives no more memory (a small
// `ulimit -v`, a huge list), a message and exit code 3 instead of an abort.
// Every change to a table is written whole or not at all before memory is
// asked for again, so the table is as the last whole step left it.
int RunWithinMemory(int argc, char** argv) {
  try {
    return RunSubcommand(argc, argv);
  } catch (const std::bad_alloc&) {
    // Unwinding has already destroyed the locals of RunSubcommand, so their memory is free again
    // when this message is built.
    ReportError(std::string(argc >= 2 ? argv[1] : "nelvas-table") +
                ": not enough memory (the system gave no more); it stopped, and no table was changed");
    return kExitFileError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before a subcommand can open a file: on POSIX a new file takes the lowest free
  // descriptor, which could be that of a standard stream the caller left closed.
  ReserveStandardStreams();
  // Standard error first: it carries the reason when standard output is the one guarded.
  if (const std::string why = WhyStandardErrorIsGuarded(); !why.empty()) {
    TellWhyStandardErrorIsGuarded("nelvas-table", why);
    return kExitFileError;
  }
  // Asked before the subcommand runs, so a refusal here leaves every table as it was.
  if (const std::string why = WhyStandardOutputIsGuarded(); !why.empty()) {
    ReportError(why);
    return kExitFileError;
  }
  const int code = RunWithinMemory(argc, argv);
  int error = 0;
  // Buffered output may fail only when it is flushed, for instance on a full disk. The
  // subcommand's code therefore counts only if this succeeds; otherwise even a 0 from an export
  // becomes kExitFileError.
  if (FinishStandardOutput(error)) return code;
  // Keeps one failure from being reported twice. An error still at 0 means no system reason is
  // known, and the message then ends without one.
  if (!OutputFailureReported()) {
    ReportError("cannot write to standard output" + (error != 0 ? ": " + DescribeError(error) : std::string()));
  }
  return kExitFileError;
}
