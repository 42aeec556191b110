/*
 * Captures both output streams through gtest while the subcommand runs, then returns their text
 * with its exit code.
 */
#include "tests/support/subcommand_run.h"

#include <gtest/gtest.h>

Outcome RunSubcommand(int (*subcommand)(const std::vector<std::string>&), const std::vector<std::string>& arguments) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = subcommand(arguments);
  std::string out = testing::internal::GetCapturedStdout();
  return {code, out, testing::internal::GetCapturedStderr()};
}
