// Every command that changes a table, killed after each of its changing
// calls and then struck by a power cut that drops every change not yet
// made to last (tests/support/crash_rig.h): what is left is the old table
// or the new one, byte for byte, so that every reader reads it as check
// judges it. Nothing is left half way because a sync came too late.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/crash_rig.h"
#include "tests/support/seam_rig.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_files.h"
#include "tool/tool_commands.h"

namespace {

const std::vector<WordPair> kPairs = {
    {"unu", "eins", "1", "2"}, {"du", "zwei", "3", "4"}, {"du", "zwei", "3", "4"}, {"tri", "drei", "5", "6"}};

std::string TableBytes(const std::vector<WordPair>& pairs, int deleted = 0, int count = -1) {
  std::string bytes = WordTableBytes(pairs);
  if (deleted > 0) bytes[161 + size_t(deleted - 1) * 83] = '*';
  if (count >= 0) bytes[4] = static_cast<char>(count);
  return bytes;
}

// A command, what it is given, and the table it changes.
struct CrashCase {
  const char* Name;                                    // the command as run
  int (*Run)(const std::vector<std::string>&);         // its subcommand
  std::vector<std::string> (*Prepare)(const std::string& directory);  // writes its files; its arguments
  const char* Table;                                   // the table it changes, in the directory
};

const CrashCase kCrashCases[] = {
    {"new", RunNew, [](const std::string& d) { return std::vector<std::string>{d + "/t.dbf"}; }, "t.dbf"},
    {"import", RunImport,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes({kPairs[0]}));
       std::string list;
       for (int n = 0; n < 2100; ++n) list += "vorto" + std::to_string(n) + ",Wort " + std::to_string(n) + "\n";
       WriteFileBytes(d + "/l.csv", list);
       return std::vector<std::string>{d + "/t.dbf", d + "/l.csv"};
     },
     "t.dbf"},
    {"edit", RunEdit,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes(kPairs));
       return std::vector<std::string>{d + "/t.dbf", "2", "--eo", "dua", "--level-de", "7"};
     },
     "t.dbf"},
    {"repair", RunRepair,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes(kPairs, 0, 2));
       return std::vector<std::string>{d + "/t.dbf"};
     },
     "t.dbf"},
    {"delete", RunDelete,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes(kPairs));
       return std::vector<std::string>{d + "/t.dbf", "1"};
     },
     "t.dbf"},
    {"pack", RunPack,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes(kPairs, 2));
       return std::vector<std::string>{d + "/t.dbf"};
     },
     "t.dbf"},
    {"dedupe", RunDedupe,
     [](const std::string& d) {
       WriteFileBytes(d + "/t.dbf", TableBytes(kPairs));
       return std::vector<std::string>{d + "/t.dbf"};
     },
     "t.dbf"},
    {"merge", RunMerge,
     [](const std::string& d) {
       WriteFileBytes(d + "/base.dbf", TableBytes({kPairs[0], kPairs[1]}));
       WriteFileBytes(d + "/ours.dbf", TableBytes({kPairs[0], kPairs[1], {"kvar", "vier", "1", "1"}}));
       WriteFileBytes(d + "/theirs.dbf", TableBytes({kPairs[0], {"du", "zwei", "9", "9"}, {"kvin", "kvin", "1", "1"}}));
       return std::vector<std::string>{d + "/base.dbf", d + "/ours.dbf", d + "/theirs.dbf"};
     },
     "ours.dbf"},
};

// The bytes of `path`, or "(none)" when there is no such file.
std::string BytesOrNone(const std::string& path) {
  return std::filesystem::exists(path) ? ReadFileBytes(path) : "(none)";
}

}  // namespace

TEST(CrashTest, EveryChangingCommandLeavesTheOldTableOrTheNewOneAtAPowerCut) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.Name);
    const std::string whole_run = ScratchDirectory() + "/whole";
    std::filesystem::create_directories(whole_run);
    const std::vector<std::string> arguments = c.Prepare(whole_run);
    const std::string old_bytes = BytesOrNone(whole_run + "/" + c.Table);
    InstallCrashRig(-1);
    StopClockAt({2026, 5, 17});
    const Outcome whole = RunSubcommand(c.Run, arguments);
    const int changes = ChangingCallsMade();
    CrashNow();  // every change made to last: nothing is undone
    ASSERT_TRUE(whole.ExitCode == kExitSuccess || whole.ExitCode == kExitIncomplete) << whole.Err;
    const std::string new_bytes = BytesOrNone(whole_run + "/" + c.Table);
    ASSERT_NE(new_bytes, old_bytes) << "the whole run changed the table, and it lasted";
    for (int kill = 0; kill <= changes; ++kill) {
      SCOPED_TRACE("killed after " + std::to_string(kill) + " changing calls");
      const std::string directory = ScratchDirectory() + "/" + c.Name + "-" + std::to_string(kill);
      std::filesystem::create_directories(directory);
      const std::vector<std::string> killed_arguments = c.Prepare(directory);
      InstallCrashRig(kill);
      StopClockAt({2026, 5, 17});
      RunSubcommand(c.Run, killed_arguments);
      CrashNow();
      const std::string left = BytesOrNone(directory + "/" + c.Table);
      EXPECT_TRUE(left == old_bytes || left == new_bytes)
          << "neither the old table nor the new one: " << left.size() << " bytes";
    }
  }
}
