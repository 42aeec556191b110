// A table file's layout as found, and the read-only opening.
//
// The one reader of the file format's header and field descriptors. It
// takes them as they stand and judges nothing: OpenTable refuses what the
// handle cannot serve, the table tool's check reports every flaw. The
// offsets it reads are those drawn in table/word_table.h.
//
// The read-only opening serves the table tool's check and export, and the
// check before an import: the file is opened for reading alone, without the
// lock, so a table the user may not write to (the installed sample) can be
// read and no byte of it can change. Its records are then read through the
// storage itself, by a WordTable handle on the same descriptor.
#ifndef NELVAS_TABLE_READ_ONLY_TABLE_H_
#define NELVAS_TABLE_READ_ONLY_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "table/table_io.h"
#include "table/table_layout.h"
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

// What the header and the descriptors of a file say, as read.
struct FoundLayout {
  uint64_t FileSize = 0;              // the file's size when it was opened
  bool HeaderComplete = false;        // whether the file holds the 32 header bytes
  uint8_t Header[kHeaderSize] = {};   // the 32 header bytes, zero beyond the end of the file
  uint8_t Version = 0;                // header byte 0
  int32_t RecordCount = 0;            // header bytes 4..7
  uint16_t HeaderLength = 0;          // header bytes 8..9
  uint16_t RecordLength = 0;          // header bytes 10..11
  uint32_t DescriptorCount = 0;       // (header length - 33) div 32 in 16 bits, or fewer before FoxPro's
                                      // area behind the terminator: the fields
  std::vector<FieldLayout> Fields;    // the descriptors that the file holds, at most DescriptorCount
  int TerminatorByte = -1;            // the byte after the descriptors, -1 when it was not read
  uint32_t AreaAfterTerminator = 0;   // header bytes after the terminator of a FoxPro layout, else 0
};

// Reads the header and the descriptors of the open `file` of `file_size`
// bytes into `layout`. The descriptors end after as many as the header
// length holds, or at a terminator 0x0D in a descriptor's place that FoxPro's
// 263-byte area follows. Returns 0 or the failed read's status; a file too
// short for its header or descriptors is no failure here (HeaderComplete
// false, fewer Fields than DescriptorCount). At most 100 descriptors are
// read: a damaged header length must not make it read megabytes.
int16_t ReadFoundLayout(int file, uint64_t file_size, FoundLayout& layout);

// Whether the file holds every descriptor that its header length claims.
bool DescriptorsComplete(const FoundLayout& layout);
// The first field whose name, cut to 10 characters as the handle cuts it,
// is `name`; nullptr when none.
const FieldLayout* FindFieldLayout(const FoundLayout& layout, const std::string& name);
// The number of whole records that the file holds after its header, at
// most the header's count.
int32_t RecordsInFile(const FoundLayout& layout);

// A table file opened for reading, and its layout.
struct ReadOnlyTable {
  std::string Path;      // the file name as opened, ".dbf" added as the trainer adds it
  OwnedFile File;        // open for reading while the table is open
  FoundLayout Layout;    // its header and descriptors as found
  int16_t Error = 0;     // the TableStatus of the failed step, 0 when all went well
  // The code page of its words once a caller judged it (JudgeCodePageOfFile
  // in table/table_code_page.h), for the handles opened on it; the opening
  // itself judges nothing and leaves code page 437.
  CodePage WordCodePage = CodePage::kCodePage437;
};

// Opens `name` (".dbf" added as TableFileName adds it) for reading and
// reads its layout. False when the file cannot be opened or read, or is no
// regular file (Error says why; the file is closed again).
bool OpenReadOnlyTable(ReadOnlyTable& table, const std::string& name);
void CloseReadOnlyTable(ReadOnlyTable& table);

// Makes `handle` a handle on the open `table`, with its first 50 fields,
// so that GoToRecord, GetText and GetValue read its records exactly as the
// trainer reads them. The handle borrows the descriptor: it is closed with
// CloseReadOnlyTable, never with CloseTable. No record is loaded yet.
void OpenReadingHandle(const ReadOnlyTable& table, WordTable& handle);

// The limits of the handle that `layout` breaks, in words; nullptr when it
// keeps them all and OpenTable takes it.
const char* WhyLayoutRefused(const FoundLayout& layout);

// The storage's opening of a table whose `file` is already open for
// writing and locked (OpenTableFile) and whose `layout` was read from it:
// what OpenTable does after its own open and read, so that a caller that
// judged the layout first works on the very file it judged. A refused
// layout closes `file`, as OpenTable does. Returns the status that
// OpenTable would set (kNotATable with TableRefusal saying which limit, or
// the status of loading record 1); TableStatus is left as it is.
int16_t OpenTableOnFile(WordTable& table, int file, const FoundLayout& layout);

#endif  // NELVAS_TABLE_READ_ONLY_TABLE_H_
