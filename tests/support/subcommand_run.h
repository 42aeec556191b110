// Runs one of the table tool's subcommands in the test's own process and
// keeps what it printed.
#ifndef NELVAS_TESTS_SUPPORT_SUBCOMMAND_RUN_H_
#define NELVAS_TESTS_SUPPORT_SUBCOMMAND_RUN_H_

#include <string>
#include <vector>

// What a subcommand did: its exit code and what it wrote.
struct Outcome {
  int ExitCode;     // the code it returned
  std::string Out;  // standard output
  std::string Err;  // standard error
};

Outcome RunSubcommand(int (*subcommand)(const std::vector<std::string>&), const std::vector<std::string>& arguments);

#endif  // NELVAS_TESTS_SUPPORT_SUBCOMMAND_RUN_H_
