// Read-only access to a table file, for the subcommands that only look.
//
// check and export open the file for reading alone, so they work on a table
// the learner may not write to (the installed sample, say) and cannot change
// a byte of it. The reader takes the header and every descriptor as they
// stand, without judging them; judging is check_table's work.
#ifndef NELVAS_TOOL_TABLE_READER_H_
#define NELVAS_TOOL_TABLE_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "table/word_table.h"

// One field descriptor as the file holds it.
struct FieldLayout {
  std::string Name;    // the name bytes before the first zero byte (all 11 when there is none)
  bool NameEnded;      // whether the 11 name bytes hold a zero byte
  char FieldType;      // descriptor byte 11
  uint8_t Length;      // descriptor byte 16
  uint8_t Decimals;    // descriptor byte 17
  uint32_t Offset;     // sum of the lengths before it: the field's place in the record window
};

// An open table file and what its header says.
struct ReadOnlyTable {
  std::string Path;                  // the file name as opened, ".dbf" added as the trainer adds it
  int File = -1;                     // descriptor open for reading, -1 when closed
  uint64_t FileSize = 0;             // the file's size when it was opened
  bool HeaderComplete = false;       // whether the file holds the 32 header bytes
  uint8_t Version = 0;               // header byte 0
  int32_t RecordCount = 0;           // header bytes 4..7
  uint16_t HeaderLength = 0;         // header bytes 8..9
  uint16_t RecordLength = 0;         // header bytes 10..11
  uint32_t DescriptorCount = 0;      // (header length - 33) div 32, as the trainer computes it
  std::vector<FieldLayout> Fields;   // the descriptors that the file holds, at most DescriptorCount
  int TerminatorByte = -1;           // the byte after the descriptors, -1 beyond the end of the file
  int Error = 0;                     // errno of the failed step, 0 when all went well
};

// Opens `name` for reading and reads its header and descriptors. False when
// the file cannot be opened or read (Error says why); a file too short for
// its header opens, with HeaderComplete false or fewer Fields.
bool OpenReadOnlyTable(ReadOnlyTable& table, const std::string& name);
void CloseReadOnlyTable(ReadOnlyTable& table);

// Reads `count` bytes at `position` into `bytes`; false (with Error set, or
// a short read) when the file does not deliver them all.
bool ReadTableBytes(ReadOnlyTable& table, uint64_t position, size_t count, std::string& bytes);

// The first field whose name, cut to 10 characters as the trainer cuts it,
// is `name`; nullptr when none.
const FieldLayout* FindFieldLayout(const ReadOnlyTable& table, const std::string& name);

// The number of whole records that the file holds after its header, at most
// the header's count.
int32_t RecordsInFile(const ReadOnlyTable& table);

// Loads record k (from 1) into `handle`, a WordTable filled with this
// table's fields, so that GetText and GetValue read it exactly as the
// trainer reads it. They read only the record buffer, so the handle needs
// no file. False when the record cannot be read.
void PrepareReadingHandle(const ReadOnlyTable& table, WordTable& handle);
bool LoadRecordFields(ReadOnlyTable& table, int32_t k, WordTable& handle);

#endif  // NELVAS_TOOL_TABLE_READER_H_
