// A test tool that drives the storage from the outside, for the Python
// interop tests and the whole-process benchmark. Not installed.
//
//   table_probe dump FILE
//       open status, field list, and for every record its move status, the
//       raw text of every field and its value by type
//   table_probe append FILE [--today YYYY-MM-DD] NAME=VALUE...
//       appends one record, stores each value with PutValue, closes
//   table_probe put FILE K [--today YYYY-MM-DD] NAME=VALUE...
//       stores values into record K with PutValue, closes
//   table_probe count FILE
//       walks the table and counts the levels in F12 and F21, then prints
//       the process's peak resident size (VmHWM, where /proc has it)
//
// Texts are printed with every byte outside printable ASCII, and the
// backslash, as \xNN; fields are separated by tabs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "seam/file_ops.h"
#include "table/word_table.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

std::string ValueText(const WordTable& table, int index) {
  const FieldDescriptor& field = table.Fields[index];
  FieldValue value{"", 0, false};
  GetValue(table, field.Name, value);
  char number[40];
  switch (field.FieldType) {
    case 'C':
    case 'D':
      return std::string(1, field.FieldType) + ":" + Escaped(value.Text);
    case 'N':
      std::snprintf(number, sizeof number, "N:%.17g", value.Number);
      return number;
    case 'L':
      return value.Truth ? "L:T" : "L:F";
    default:
      return "-";
  }
}

void PrintRecord(const WordTable& table) {
  std::printf("record\t%d\t%d", table.CurrentRecord, TableStatus);
  for (int i = 0; i < table.FieldCount; ++i) {
    std::printf("\t%s", Escaped(GetText(table, table.Fields[i].Name)).c_str());
  }
  std::printf("\nvalue\t%d", table.CurrentRecord);
  for (int i = 0; i < table.FieldCount; ++i) std::printf("\t%s", ValueText(table, i).c_str());
  std::printf("\n");
}

int Dump(WordTable& table) {
  std::printf("fields\t%d\n", table.FieldCount);
  for (int i = 0; i < table.FieldCount; ++i) {
    const FieldDescriptor& f = table.Fields[i];
    std::printf("field\t%s\t%s\t%d\t%d\t%d\n", Escaped(f.Name).c_str(),
                Escaped(std::string(1, f.FieldType)).c_str(), f.Length, f.Decimals, f.Offset);
  }
  std::printf("records\t%d\n", table.RecordCount);
  if (table.RecordCount == 0) return 0;  // the walk would visit no record but step once
  EndOfTable = false;
  GoToRecord(table, 1);
  while (!EndOfTable) {
    PrintRecord(table);
    NextRecord(table);
  }
  return 0;
}

// The peak resident size of this program since it started. getrusage would
// also count the parent's memory before the exec that started us.
void PrintPeakResidentSize() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  if (kib >= 0) std::printf("peak\t%ld\n", kib);
}

int Count(WordTable& table) {
  long counts[2][10] = {};
  long total = 0;
  FieldValue value{"", 0, false};
  EndOfTable = table.RecordCount == 0;
  GoToRecord(table, 1);
  while (!EndOfTable) {
    ++total;
    for (int d = 0; d < 2; ++d) {
      value.Number = -1;
      GetValue(table, d == 0 ? "F12" : "F21", value);
      const long level = std::lround(value.Number);
      if (level >= 0 && level <= 9) ++counts[d][level];
    }
    NextRecord(table);
  }
  std::printf("records\t%ld\n", total);
  for (int d = 0; d < 2; ++d) {
    std::printf("%s", d == 0 ? "F12" : "F21");
    for (long c : counts[d]) std::printf("\t%ld", c);
    std::printf("\n");
  }
  PrintPeakResidentSize();
  return 0;
}

int today_year, today_month, today_day;

// The clock stopped at noon of the date that "--today" gave.
int64_t GivenToday() {
  std::tm local{};
  local.tm_year = today_year - 1900;
  local.tm_mon = today_month - 1;
  local.tm_mday = today_day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

// Stores NAME=VALUE arguments into the current record; "--today" sets the
// date that the close writes into the header.
int PutValues(WordTable& table, int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--today") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d-%d-%d", &today_year, &today_month, &today_day) != 3) return 2;
      FileOps.Now = GivenToday;
      continue;
    }
    const char* equals = std::strchr(argv[i], '=');
    if (!equals) return 2;
    const std::string name(argv[i], static_cast<size_t>(equals - argv[i]));
    const std::string text(equals + 1);
    const int index = FindField(table, name);
    const char type = index >= 0 ? table.Fields[index].FieldType : 'C';
    FieldValue value{text, std::strtod(text.c_str(), nullptr), text == "T"};
    if (type == 'C' || type == 'N' || type == 'D' || type == 'L') {
      PutValue(table, name, value);
    } else {
      PutText(table, name, text);
    }
    std::printf("put\t%s\t%d\n", Escaped(name).c_str(), TableStatus);
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: table_probe dump|count|append|put FILE [K] [--today Y-M-D] [NAME=VALUE...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  static WordTable table;
  OpenTable(table, argv[2]);
  std::printf("open\t%d\t%s\n", TableStatus, Escaped(TableStatus == kNotATable ? TableRefusal : "").c_str());
  if (table.TableFile < 0) return 1;
  int result = 0;
  if (command == "dump") {
    result = Dump(table);
  } else if (command == "count") {
    result = Count(table);
  } else if (command == "append") {
    AppendRecord(table);
    std::printf("append\t%d\n", TableStatus);
    result = PutValues(table, argc, argv, 3);
  } else if (command == "put" && argc >= 4) {
    GoToRecord(table, std::atoi(argv[3]));
    std::printf("goto\t%d\n", TableStatus);
    result = PutValues(table, argc, argv, 4);
  } else {
    result = Usage();
  }
  CloseTable(table);
  std::printf("close\t%d\n", TableStatus);
  return result;
}
