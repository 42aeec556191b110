// The word table: a dBASE III table file opened in place.
//
// The storage subsystem reads the header and field descriptors once, then
// reads one record at a time straight from the file and writes single fields
// straight into it. Nothing is cached: each move is one positioned read of
// RecordLength bytes, each field write one positioned write.
//
// File layout (all numbers little-endian):
//
//   OFFSET            SIZE     DESCRIPTION
//   0                 1        version byte (never read, written back as is)
//   1                 1        year of last update minus 1900
//   2                 1        month of last update, 1..12
//   3                 1        day of last update, 1..31
//   4                 4        record count N, signed 32-bit
//   8                 2        header length H, unsigned 16-bit (32 + 32*n + 1)
//   10                2        record length L, deletion flag included
//   12                17       reserved (written back as is)
//   29                1        language driver, the code page of the text
//                              (written back as is; 0x01, code page 437, in a new table)
//   30                2        reserved (written back as is)
//   32                32*n     field descriptors, one after another
//   32+32*n           1        descriptor terminator 0x0D (never read)
//   H                 N*L      records
//   H+N*L             1        end-of-file marker 0x1A
//
// Field descriptor:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       11    name, ended by a zero byte (at most 10 characters)
//   11      1     type letter: C character, N numeric, D date, L logical
//   16      1     field length in bytes
//   17      1     decimal count
//
// Record k (from 1) starts at H + (k-1)*L with its deletion flag. The record
// window that every read takes starts one byte later, at the first field
// byte, and is L bytes long: the record's L-1 field bytes followed by the
// byte after the record (the next record's flag, or the end-of-file marker).
// A record's own deletion flag is never examined, so deleted records are
// read and written like live ones.
//
// Reporting: the trainer's operations (OpenTable, CloseTable, GoToRecord,
// NextRecord, GetText, GetValue, PutText, PutValue, AppendRecord, FindField)
// return nothing. They set TableStatus (0 success, -1 record number out of
// range, -2 no such field, -3 no current record to write into, above 0 a
// failed file operation: the operating system's error code, 100 short read,
// 101 short write, 103 file not open, kNotATable a file beyond the handle's
// limits, kTableInUse, kTableRemoved, kTableShortened, kTableGrown) and
// EndOfTable. Every other call returns a status of the same values and
// leaves TableStatus alone; GetTextView, which stands in for GetValue in the
// trainer's walks, leaves it as GetValue would.
#ifndef NELVAS_TABLE_WORD_TABLE_H_
#define NELVAS_TABLE_WORD_TABLE_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_layout.h"
#include "text/code_pages.h"

constexpr int kMaxFields = 50;        // the field list's room
constexpr int kMaxFieldName = 10;     // names are cut to this many characters
constexpr int kMaxText = 255;         // longest text of the system

// TableStatus values that are the table's own, not the operating system's.
constexpr int16_t kRecordOutOfRange = -1;
constexpr int16_t kNoSuchField = -2;
constexpr int16_t kNoCurrentRecord = -3;
constexpr int16_t kShortRead = 100;
constexpr int16_t kShortWrite = 101;
constexpr int16_t kFileNotOpen = 103;
// A file that breaks the limits of the handle (more than 50 fields, a header
// length below 33, a header shorter than 32 bytes, field lengths beyond the
// record, a negative record count). TableRefusal says which limit.
constexpr int16_t kNotATable = 200;
// Another open file holds the table's lock: another trainer, or the table
// tool, works on it (table/table_lock.h).
constexpr int16_t kTableInUse = 201;
// The open table file was removed, or shortened by another program; it takes
// no more writes (table/table_lock.h).
constexpr int16_t kTableRemoved = 202;
constexpr int16_t kTableShortened = 203;
// The open table file grew beyond its records since the opening: another
// program appended to it; it takes no appends (table/table_lock.h).
constexpr int16_t kTableGrown = 204;
// The record about to be written no longer holds what was read from it:
// another program wrote over the open file in place (cp onto it, a program
// that saves in place), taking no lock. A field written now would land on
// another pair; the file takes no more writes.
constexpr int16_t kTableWrittenOver = 205;

// One field of the table.
struct FieldDescriptor {
  std::string Name;    // the descriptor's name bytes before the first zero, at most 10
  char FieldType;      // descriptor byte 11: 'C', 'N', 'D', 'L' or another letter
  uint8_t Length;      // width of the field in bytes
  uint8_t Decimals;    // decimal count of a numeric field
  uint16_t Offset;     // first byte of the field in the record window
};

// The watch on one open table file (table/table_lock.h), kept in the
// handle that opened it for a change; a handle only reading watches nothing.
struct TableWatch {
  int File = -1;     // the watched descriptor, -1 when none is watched
  off_t Extent = 0;  // the least length it must have: its size at opening, or the end of a later write
  int16_t Fault = 0; // kTableRemoved or kTableShortened once a write saw it; it stays
};

// The handle of one open table. The caller owns its storage; OpenTable
// clears and fills it. It holds all the state of its table, so that a
// handle opened on one thread may be read or closed on another.
struct WordTable {
  uint16_t FieldCount;                  // number of fields n, (H - 33) div 32
  FieldDescriptor Fields[kMaxFields];   // entries 0 .. FieldCount-1 in descriptor order
  int TableFile;                        // file descriptor; -1 when none is open, also after CloseTable
  uint8_t UpdateYear;                   // header byte 1 as read at opening
  uint8_t UpdateMonth;                  // header byte 2 as read at opening
  uint8_t UpdateDay;                    // header byte 3 as read at opening
  int32_t RecordCount;                  // read at opening, raised by AppendRecord
  int32_t CurrentRecord;                // from 1; a current record exists only within 1..RecordCount
  uint16_t DataStart;                   // H + 1: file position of record 1's first field byte
  uint16_t RecordLength;                // L from the header
  std::vector<uint8_t> RecordBuffer;    // RecordLength + 1 bytes while open: the record window and one byte more
  bool Modified;                        // set by every write; makes CloseTable rewrite the header
  // The code page that the words are stored in, as JudgeTableCodePage
  // (table/table_code_page.h) found it; code page 437 until it is judged.
  // The storage reads and writes bytes as they are: the callers that read
  // and write words convert by it (text/code_pages.h).
  CodePage WordCodePage = CodePage::kCodePage437;
  // The 32 header bytes as read at opening, and again by CloseTable, which
  // writes them back with the date and count brought up to date.
  uint8_t Header[kHeaderSize] = {};
  TableWatch Watch;  // the watch on TableFile while it is open for a change
};

// A value read or written by type. The field's type decides which member is
// taken or stored: Text for "C" and "D", Number for "N", Truth for "L". The
// other members are left as they were.
struct FieldValue {
  std::string Text;    // "C": the text; "D": the date as DD.MM.YYYY
  double Number;       // "N"
  bool Truth;          // "L"
};

// Status of the last storage operation that sets it; shared by all handles.
// Each thread has its own, as it has its own of the reports below: the
// table tool reads long tables side by side, a table on a thread, and each
// thread asks after its own operations.
extern constinit thread_local int16_t TableStatus;
// True once a walk has passed the last record; callers clear it before a walk.
extern constinit thread_local bool EndOfTable;
// Which limit a refused file broke, when TableStatus is kNotATable.
extern constinit thread_local const char* TableRefusal;
// The code of the latest write (field write, append, header rewrite) that
// failed, 0 while every write succeeded. Unlike TableStatus it is not
// overwritten by later successful operations, so the shell can warn the
// learner that a change did not reach the disk.
extern constinit thread_local int16_t WriteFailure;

// The file that OpenTable opens for `name`: ".dbf" appended when the last
// component of the path holds no "." (a point in a directory part, as in
// "./vortoj" or "x.y/vortoj", does not count).
std::string TableFileName(const std::string& name);
// The last component of the path `name`: what follows its last "/", the
// whole name when it holds none.
std::string_view LastPathComponent(std::string_view name);
// Opens the existing file `name` (".dbf" added when the name holds no ".")
// for reading and writing and loads record 1.
void OpenTable(WordTable& table, const std::string& name);
// Rewrites the header's date (today, by the clock of seam/clock.h) and
// record count when the table was written to, closes the file and releases
// the record buffer.
void CloseTable(WordTable& table);
// For the table tool, whose exit promises what reached the disk: brings the
// header's date and count up to date as CloseTable does, then the file's
// bytes to the disk (fsync). Returns 0, or the failed step's status (a
// failed header write is noted in WriteFailure too); the table stays open.
int16_t SyncTable(WordTable& table);

// Makes record k current and loads its window; -1 when k is outside 1..RecordCount.
void GoToRecord(WordTable& table, int32_t k);
// Steps to the next record, or sets EndOfTable on the last one.
void NextRecord(WordTable& table);

// Whether the descriptor's name `stored` names the field `wanted`: both cut
// to 10 characters and compared without regard to the case of ASCII
// letters, since dBASE field names are case-blind (ogr2ogr and R keep the
// "f1" of a list's header line as it is).
bool SameFieldName(std::string_view stored, std::string_view wanted);
// Index (from 0) of the first field called `name` (SameFieldName), or -1;
// sets TableStatus to 0 or -2.
int FindField(const WordTable& table, std::string_view name);
// The same index for callers beyond the field operations, which judge the
// -1 themselves: TableStatus is left as it is.
int FieldIndex(const WordTable& table, std::string_view name);
// The raw text of a field of the current record; empty when there is none.
std::string GetText(const WordTable& table, std::string_view name);
// Converts a field of the current record by its type into `value`.
void GetValue(const WordTable& table, std::string_view name, FieldValue& value);
// The text GetValue gives a character field, as a view into the current
// record instead of a copy, for the walks that look at a word of every
// record; TableStatus as GetValue leaves it. False, with `text` empty, when
// there is no such field or current record, or the field is of another
// kind or empty: GetValue then tells what there is.
bool GetTextView(const WordTable& table, std::string_view name, std::string_view& text);

// Whether another program wrote over the open file in place since the
// current record was read (one read of the record, held against the
// buffer): cp onto the table keeps its file and name but brings other
// pairs, so that a level written now would change another pair. When it
// did, TableStatus and WriteFailure are kTableWrittenOver and the handle
// takes no more writes. For a write that follows a wait (a drill's
// answer); false for a handle only reading, or without a current record.
bool CurrentRecordWrittenOver(WordTable& table);

// Writes a text into a field of the current record, straight into the file.
void PutText(WordTable& table, const std::string& name, const std::string& text);
// Formats a value by the field's type and writes it with PutText.
void PutValue(WordTable& table, const std::string& name, const FieldValue& value);
// The bytes that PutValue writes into the field `name` for `value`: the
// text formed by the field's type, cut or filled with blanks to the field's
// length. Returns 0, or kNoSuchField when the table has no such field or
// its type is none of "C", "N", "D" and "L", which PutValue leaves alone.
// TableStatus is left as it is.
int16_t FormFieldBytes(const WordTable& table, const std::string& name, const FieldValue& value,
                       std::string& bytes);
// Writes all field bytes of the current record at once: the first
// RecordLength - 1 bytes of `fields`, the record window as GoToRecord
// loads it, in one positioned write. A change of several fields then
// reaches the file whole or not at all, also when the program is killed.
// The record buffer follows a write that succeeded. Returns the write's
// status (kNoCurrentRecord when there is no current record, or `fields`
// is shorter than the window); TableStatus is left as it is.
int16_t PutRecordFields(WordTable& table, const std::vector<uint8_t>& fields);
// Appends a blank record, with the end-of-file marker behind it, and makes it current.
// No part of either program calls it any more: the trainer and the tool
// append whole records with AppendRecordBlock, which a killed run cannot
// leave half written. It stays because the storage's interface names it
// among its operations, for callers that fill a record field by field;
// its tests keep it working.
void AppendRecord(WordTable& table);
// Appends `count` records given whole (deletion flag and field bytes,
// RecordLength bytes each) for the table tool, which is not bound to one
// record at a time: one write of them all with the end-of-file marker
// behind, but for their first byte, then the first byte over the old
// marker, then one write of the header's count (the reason for the order
// is in field_writing.cpp). Only the records that reached the file whole,
// and whose first byte and count reached it, are counted;
// the marker then stands behind the last of them; `appended` tells how many.
// Returns 0, or the status of the first failure, which tells why fewer were
// appended; TableStatus is left as it is. Leaves no current record.
int16_t AppendRecordBlock(WordTable& table, const uint8_t* records, int32_t count, int32_t& appended);
// AppendRecordBlock for records that the end-of-file marker already
// follows: `records` holds count * RecordLength bytes and then the marker,
// which are written as they stand, with no copy of the block made first.
int16_t AppendMarkedRecordBlock(WordTable& table, const uint8_t* records, int32_t count, int32_t& appended);

// A short English description of a TableStatus value, for messages.
std::string DescribeTableStatus(int16_t status);

#endif  // NELVAS_TABLE_WORD_TABLE_H_
