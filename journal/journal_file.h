// How both programs open the session journal (its lines are in
// journal/journal_line.h): as the trainer's progress file is opened.
//
// The journal is a file of the working directory that the trainer appends
// to and the table tool reads. Whatever else stands at its name is left
// alone: a symbolic link is never followed (it could lead to any file, or
// to /dev/zero), a FIFO or a device is never waited on or read, and a
// file with a second name (a hard link, say to the table) is never
// written or taken for a journal. Every call goes through the file
// services' seam (FileOps in seam/file_ops.h).
#ifndef NELVAS_JOURNAL_JOURNAL_FILE_H_
#define NELVAS_JOURNAL_JOURNAL_FILE_H_

#include <cstdint>
#include <string>

// The largest journal that is read: a line a run, some 300,000 runs. A
// larger file is no journal the trainer wrote.
constexpr uint64_t kLongestJournal = uint64_t{64} << 20;

// Opens the journal at `path` for reading. Returns the descriptor, or -1
// with `why_not` saying why in words (errno is ENOENT for a journal not yet
// written).
int OpenJournalForReading(const std::string& path, std::string& why_not);

// Opens the journal at `path` for appending, creating it when it is not
// there. Returns the descriptor, or -1 with `why_not` saying why in words.
int OpenJournalForAppending(const std::string& path, std::string& why_not);

// The same for another log of the working directory kept by the same rules
// (the review log, reviews/review_file.h): refused when larger than
// `largest` bytes.
int OpenLogForReading(const std::string& path, uint64_t largest, std::string& why_not);
int OpenLogForAppending(const std::string& path, uint64_t largest, std::string& why_not);

#endif  // NELVAS_JOURNAL_JOURNAL_FILE_H_
