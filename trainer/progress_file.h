// The progress file "nelvas.log": the last-drilled level of each direction,
// kept in the working directory from one run to the next.
//
// It holds two lines ended by CR LF, direction 1 (D->E) first:
//
//   <base name>=<LastLevel[1]>
//   <base name>=<LastLevel[2]>
//
// The base name is the table name up to its first "." and is never compared
// on reading: one progress file serves whichever table is opened beside it.
#ifndef NELVAS_TRAINER_PROGRESS_FILE_H_
#define NELVAS_TRAINER_PROGRESS_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kProgressFileName = "nelvas.log";
constexpr size_t kLongestProgressLine = 255;  // the rest of a longer line is not read

// The two levels a progress file holds.
struct ProgressLevels {
  uint8_t GermanToEsperanto;  // LastLevel[1], the first line
  uint8_t EsperantoToGerman;  // LastLevel[2], the second line
};

// The last component of the table name's path up to, not including, its
// first "."; the whole component when it holds none.
std::string ProgressBaseName(const std::string& table_name);

// The levels that the text of a progress file gives: per line the
// character after the first "=" (the first character of a line without
// one) minus 48, modulo 256. A line with no character there, and a line
// the file lacks, gives 0.
ProgressLevels ParseProgressText(std::string_view text);
// The two lines that record `levels` for the table `table_name`.
std::string FormatProgressText(const std::string& table_name, const ProgressLevels& levels);

// Sets LastLevel[1] and LastLevel[2] from the progress file at `path`; both
// are 0 when it cannot be read.
void ReadProgressFile(const std::string& path = kProgressFileName);
// Saves LastLevel[1] and LastLevel[2] to the progress file at `path`. The
// file is replaced as a whole or not at all, as every file is
// (files/file_replace.h): the text goes to a file beside it that this save
// alone holds (".nelvas.log.new-<n>", locked while written), reaches the
// disk, and is then renamed over it; one left by a killed run goes with
// the next save.
// False when it could not be written; the old file, if any, is then left
// as it was, and so is every other file of the directory.
bool WriteProgressFile(const std::string& table_name, const std::string& path = kProgressFileName);

#endif  // NELVAS_TRAINER_PROGRESS_FILE_H_
