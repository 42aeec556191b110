// The subcommands of nelvas-table and what they share: exit codes and
// messages. Each subcommand takes the arguments after its name and returns
// the program's exit code; none of them ends the program itself.
#ifndef NELVAS_TOOL_TOOL_COMMANDS_H_
#define NELVAS_TOOL_TOOL_COMMANDS_H_

#include <string>
#include <vector>

constexpr int kExitSuccess = 0;
// The work was done but not all of it: lines of a list that were not stored,
// problems that check found in a table.
constexpr int kExitIncomplete = 1;
// The command line was wrong: unknown subcommand or option, missing or bad argument.
constexpr int kExitUsage = 2;
// A file could not be created, opened, read or written, or is not a word
// table that the subcommand can work on.
constexpr int kExitFileError = 3;
// The change was made in full, but the directory that holds the table could
// not be synced after it: the change may not outlast a power cut. Running
// the command again would change the table a second time.
constexpr int kExitNotDurable = 4;

// Whether a command's exit code says that its change is in the table.
inline bool ChangeWasMade(int exit_code) { return exit_code == kExitSuccess || exit_code == kExitNotDurable; }
// The one durability rule of the commands that change a table: their
// change is brought to the disk (fsync) before they end, and a sync that
// fails after the change was made ends them with kExitNotDurable and this
// message. Returns kExitSuccess when `sync_status` is 0, else tells on
// standard error that the change to `path` is made but may not last.
int ReportIfNotDurable(const std::string& path, int16_t sync_status);

int RunNew(const std::vector<std::string>& arguments);
int RunImport(const std::vector<std::string>& arguments);
int RunExport(const std::vector<std::string>& arguments);
int RunCheck(const std::vector<std::string>& arguments);
int RunRepair(const std::vector<std::string>& arguments);
// The learner's workbench: pairs found, changed and removed, and progress.
int RunFind(const std::vector<std::string>& arguments);
int RunEdit(const std::vector<std::string>& arguments);
int RunDelete(const std::vector<std::string>& arguments);
int RunPack(const std::vector<std::string>& arguments);
int RunDedupe(const std::vector<std::string>& arguments);
int RunStats(const std::vector<std::string>& arguments);
int RunHistory(const std::vector<std::string>& arguments);
int RunDue(const std::vector<std::string>& arguments);
// One table on several machines: git's merge and diff drivers.
int RunMerge(const std::vector<std::string>& arguments);
int RunPairs(const std::vector<std::string>& arguments);
// The words heard and checked, through espeak-ng and aspell.
int RunSpell(const std::vector<std::string>& arguments);
int RunSay(const std::vector<std::string>& arguments);

// Writes "nelvas-table: <message>" and a line end to standard error, with
// any control character of the message (from a name) escaped.
void ReportError(const std::string& message);
// Reports a usage error with a pointer to the help, and returns kExitUsage.
int ReportUsageError(const std::string& subcommand, const std::string& message);
// A count with its noun, singular for one: "1 pair", "2 pairs".
std::string CountOf(int count, const std::string& noun);
// A count, its noun and the verb that agrees with it: CountWith(1, "line",
// "holds", "hold") is "1 line holds", with 2 "2 lines hold".
std::string CountWith(int count, const std::string& noun, const char* verb_for_one, const char* verb_for_more);
// The operating system's description of an errno value.
std::string DescribeError(int error);

#endif  // NELVAS_TOOL_TOOL_COMMANDS_H_
