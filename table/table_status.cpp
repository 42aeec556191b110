// The storage's shared reporting values and their descriptions.
#include <cstring>
#include <string>

#include "table/table_internal.h"
#include "table/word_table.h"

// Each thread gets its own zeroed set of these values, so a result must be read on the thread that
// ran the operation. DescribeTableStatus works from the code it is given, except that a refusal's
// text also depends on this thread's TableRefusal.
constinit thread_local int16_t TableStatus = 0;
constinit thread_local bool EndOfTable = false;
constinit thread_local const char* TableRefusal = "";
constinit thread_local int16_t WriteFailure = 0;

// A zero leaves the earlier failure standing: codes 101, 0 leave 101, and a following 202 replaces
// it.
void NoteWriteResult(int16_t code) {
  if (code != 0) WriteFailure = code;
}

std::string DescribeTableStatus(int16_t status) {
  switch (status) {
    case 0:
      return "no error";
    case kRecordOutOfRange:
      return "record number out of range";
    case kNoSuchField:
      return "the table has no field of that name";
    case kNoCurrentRecord:
      return "there is no current record to write into";
    case kShortRead:
      return "the file ended before the bytes asked for (short read)";
    case kShortWrite:
      return "fewer bytes were written than asked (short write; is the disk full?)";
    case kFileNotOpen:
      return "the table's file is not open";
    case kNotATable:
      // Reads TableRefusal at the time of the call, so describe a refusal before another one on
      // this thread changes the reason.
      return std::string("not a table this program can use: ") + TableRefusal;
    case kTableInUse:
      return "it is in use by another nelvas run or by nelvas-table";
    case kTableRemoved:
      return "the table file was removed";
    case kTableShortened:
      return "the table file was shortened";
    case kTableGrown:
      return "another program wrote to the file";
    case kTableWrittenOver:
      return "another program wrote over the file";
    default:
      break;
  }
  // The table's own positive codes must be matched above, or strerror would explain them as system
  // errors; an unlisted negative such as -4 gives "unknown status -4".
  if (status > 0) return std::strerror(status);
  return "unknown status " + std::to_string(status);
}
