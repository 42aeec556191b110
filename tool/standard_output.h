// The table tool's standard output: kept apart from the files it reads,
// checked to the end, and as wide as the terminal it goes to.
//
// Every subcommand writes its report to standard output with stdio; what
// failed there (a full disk, a closed descriptor) is found when main ends
// it, so that no command reports success for output that never arrived.
#ifndef NELVAS_TOOL_STANDARD_OUTPUT_H_
#define NELVAS_TOOL_STANDARD_OUTPUT_H_

#include <string>

#include "seam/standard_output_guard.h"

// Opens /dev/null on each of the descriptors 0, 1 and 2 that the caller
// left closed, before anything else is opened: a table opened later must
// never become standard output. Standard output is opened for reading
// only, so that every write to it fails and is reported.
void ReserveStandardStreams();

// Brings standard output to its end: FinishStandardOutput, shared with the
// trainer, in seam/standard_output_guard.h.

// Reports that standard output could not be written, with what followed
// from it when given ("nothing was repaired"); main then reports it no
// second time.
void ReportOutputFailure(const std::string& consequence = "");
// Writes `text` to standard output and brings it there; false (reported)
// when that failed.
bool WriteStandardOutput(const std::string& text);

// Writes `text`, the one record of a change that was made (the pairs a
// delete removed, the pair an edit changed, what an import stored), to
// standard output. Should that fail, it is not lost: the failure is
// reported, saying that the change is made and that `what` ("what it
// removed") follows, and `text` follows it on standard error; a script
// that repeats a command it takes for failed then knows better.
void ShowRecordOfAChange(const std::string& text, const std::string& what = "what it removed");

// Whether ReportOutputFailure was called.
bool OutputFailureReported();

// Whether the caller left standard input closed, so that ReserveStandardStreams
// put /dev/null there: reading it then says nothing of what was meant.
bool StandardInputWasClosed();

// Whether the paths `a` and `b` name one file (device and inode); false
// when either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);
// Whether standard output is the file at `path`.
bool StandardOutputIsFile(const std::string& path);

// Refuses to work when standard output is the file at `path`, which the
// subcommand reads (`what`: "the table", "the journal"): the reason goes
// to standard error. Returns kExitFileError, or 0 when output goes elsewhere.
int RefuseOutputOnto(const std::string& path, const char* what);

// The columns of the terminal that standard output goes to; 80 when it
// goes to no terminal or the terminal does not tell.
int OutputColumns();

#endif  // NELVAS_TOOL_STANDARD_OUTPUT_H_
