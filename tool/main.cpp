// nelvas-table: creates word tables for the trainer and brings words in and out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/tool_commands.h"

#ifndef NELVAS_VERSION
#define NELVAS_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: nelvas-table SUBCOMMAND [ARGUMENTS]\n"
    "Creates word tables for the trainer nelvas and brings words in and out.\n"
    "\n"
    "  new FILE [--width N]            create an empty word table\n"
    "  import FILE LIST [OPTIONS]      append the pairs of a CSV or TSV list (- reads standard input)\n"
    "  export FILE [--tsv] [--raw]     write every pair with its levels as CSV or TSV\n"
    "  check FILE                      report what is wrong with a table\n"
    "  repair FILE                     set the header's record count to the records the file holds\n"
    "  find FILE TEXT [--eo|--de]      list the pairs whose word holds TEXT\n"
    "  edit FILE RECORD [--eo WORD] [--de WORD] [--level-de N] [--level-ed N]\n"
    "                                  change one pair\n"
    "  delete FILE RECORD...           remove records for good\n"
    "  pack FILE                       remove the records flagged deleted\n"
    "  dedupe FILE [--dry-run]         remove pairs stored twice\n"
    "  stats FILE                      words per level as bars\n"
    "  history FILE [--svg OUT.svg]    progress over time, from the session journal\n"
    "  due FILE                        the levels due today, from the session journal\n"
    "  spell FILE [--eo|--de]          the words that aspell's dictionaries do not know\n"
    "  say FILE RECORD [--de] [--wav OUT]\n"
    "                                  speak a pair's word with espeak-ng, or write it as WAV\n"
    "\n"
    "nelvas-table SUBCOMMAND --help tells more about each; see also nelvas-table(1).\n"
    "Exit codes: 0 done, 1 lines not stored or problems found, 2 wrong command line,\n"
    "3 a file could not be used.\n";

struct Subcommand {
  const char* Name;                                    // the word on the command line
  int (*Run)(const std::vector<std::string>&);         // what runs it
};

constexpr Subcommand kSubcommands[] = {
    {"new", RunNew},       {"import", RunImport}, {"export", RunExport}, {"check", RunCheck},  {"repair", RunRepair},
    {"find", RunFind},     {"edit", RunEdit},     {"delete", RunDelete}, {"pack", RunPack},
    {"dedupe", RunDedupe}, {"stats", RunStats},   {"history", RunHistory}, {"due", RunDue},
    {"spell", RunSpell},   {"say", RunSay}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(kUsage, stdout);
    return kExitSuccess;
  }
  if (name == "--version") {
    std::printf("nelvas-table %s\n", NELVAS_VERSION);
    return kExitSuccess;
  }
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  for (const Subcommand& subcommand : kSubcommands) {
    if (name == subcommand.Name) return subcommand.Run(arguments);
  }
  ReportError("unknown subcommand \"" + name + "\"");
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
