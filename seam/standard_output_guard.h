// Standard output as both programs guard it: whatever they print (a report,
// a list of pairs, the help, the version) goes to a terminal, a pipe or a
// file of its own, never over the bytes of a file that the shell opened
// without emptying it. `nelvas-table --help 1<> vortoj.dbf` would otherwise
// write the help over the table's header, and `export t.dbf 1<>
// nelvas-history.tsv` a list over the journal, both in place.
//
// A file opened with `>` is empty when the program starts, and one opened
// with `>>` is written at its end: both are the user's own choice of
// output and are written. What is guarded is a regular file that holds
// bytes at or after where standard output stands and that is not opened
// for appending: a write there replaces what the file held. Standard
// error, where the messages go, is guarded alike.
#ifndef NELVAS_SEAM_STANDARD_OUTPUT_GUARD_H_
#define NELVAS_SEAM_STANDARD_OUTPUT_GUARD_H_

#include <string>

// Why nothing may be written to standard output, in words that name the
// file (where the system tells its name) and what to do instead; empty
// when standard output may be written.
std::string WhyStandardOutputIsGuarded();

// The same for standard error, which the messages go to: `nelvas-table
// new t.dbf 2<> t.dbf` would write "t.dbf already exists" over the header
// of the table it leaves alone. Empty when standard error may be written;
// otherwise the reason, which only standard output can carry.
std::string WhyStandardErrorIsGuarded();

// Says `why` (one of the reasons above, for standard error) on standard
// output when that may be written, with `program`'s name before it;
// otherwise nowhere: the exit code alone then tells that nothing was done.
void TellWhyStandardErrorIsGuarded(const char* program, const std::string& why);

// Brings standard output to its end (flush and close). False when a write
// to it failed now or before; `error` is then the operating system's code
// when one is known, else 0. A program that reports success only after
// this knows that its output arrived.
bool FinishStandardOutput(int& error);

#endif  // NELVAS_SEAM_STANDARD_OUTPUT_GUARD_H_
