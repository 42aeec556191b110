// What the fuzz targets that run whole sessions or commands on tables of
// the table corpus share: the corpus, a scratch directory to run them in,
// and whole-file reading and writing of scratch files.
#ifndef NELVAS_TESTS_FUZZ_SCRATCH_TABLES_H_
#define NELVAS_TESTS_FUZZ_SCRATCH_TABLES_H_

#include <sys/resource.h>

#include <string>
#include <vector>

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadWhole(const std::string& path);
// Puts `bytes` into the file at `path`, made anew; false when that failed.
bool WriteWhole(const std::string& path, const std::string& bytes);

// The tables in `folder`, read once each call, in the order of their names.
std::vector<std::string> TablesIn(const char* folder);

// Makes a fresh directory "nelvas-fuzz-<name>-XXXXXX" below
// $NELVAS_FUZZ_SCRATCH (or /tmp) and bounds every file this process writes
// to `largest_file` bytes, so that no input can fill the disk: a write
// beyond it fails (SIGXFSZ is ignored). Its path; empty when it could not
// be made.
std::string MakeScratchDirectory(const char* name, rlim_t largest_file);

// Enters `directory` for as long as it lives, then goes back to the
// working directory before: the replay names its inputs relative to it.
struct InDirectory {
  explicit InDirectory(const std::string& directory);
  ~InDirectory();
  bool Entered = false;  // false when either directory could not be entered
  char Home[4096]{};     // the working directory before
};

#endif  // NELVAS_TESTS_FUZZ_SCRATCH_TABLES_H_
