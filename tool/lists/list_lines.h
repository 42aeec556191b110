// A word list's lines as they are read from its file, before anything of
// them is judged (tool/imports/word_list.h). The reading in chunks and the
// bound on a line are files/line_reading.h's.
#ifndef NELVAS_TOOL_LISTS_LIST_LINES_H_
#define NELVAS_TOOL_LISTS_LIST_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/line_reading.h"

// The longest line kept: more than a record of any word table holds (its
// record length is 16 bits), so no line that could be a pair is lost. A
// longer line is read on to its end and refused, so that a list without
// line ends (a device, a binary file) never fills the memory.
constexpr size_t kLongestLine = 64 * 1024;

// The list file as it is read through the file services, a chunk at a time.
struct ListReader {
  LineReading Reading;              // the open list, read on from where it stands
  std::string Chunk;                // the bytes of the latest read
  size_t At = 0;                    // the first byte of Chunk not yet taken
  bool CarriageReturnEnds = false;  // each carriage return ends a line, as in a list of an old Mac
};

// A reader of the open list `file`, from where it stands.
ListReader ListReaderOf(int file);

// Takes the next chunk into the reader; false at the end of the list.
bool Refill(ListReader& list);

// The lines of a list, read whole: views into one buffer of their bytes
// instead of a string each, which would cost an allocation a line and
// scatter the lines over the memory.
struct ListLines {
  std::string Text;                     // the bytes of the lines in order, with the line ends read between them
                                        // or, where the text was made anew, with nothing between them
  std::vector<std::string_view> Lines;  // each line, in Text
  std::vector<size_t> LongLines;        // the numbers (from 0) of lines too long to keep, their text empty
};

// Reads every line into `lines`, the first one without a byte order mark;
// lines too long to keep are left empty and named in LongLines. The list is
// read in chunks straight into the text of its lines: copying each line
// out of a chunk would cost more than the reading, and so would any memory
// touched beyond the text and a view per line.
void ReadAllLines(ListReader& list, bool& failed, ListLines& lines);

// Splits UTF-8 text into `lines` without their line ends, as ReadAllLines
// does: lines too long to keep are left empty and named in LongLines.
void SplitLines(const std::string& text, ListLines& lines);

// Makes the views of `lines` once its text is complete and in its place
// (a short text lies inside the string, so moving it moves the bytes):
// line k ends where `ends[k]` says, and the next starts there.
void ViewLines(ListLines& lines, const std::vector<size_t>& ends);

#endif  // NELVAS_TOOL_LISTS_LIST_LINES_H_
