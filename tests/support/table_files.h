// Word tables built byte by byte for tests, in scratch directories.
#ifndef NELVAS_TESTS_SUPPORT_TABLE_FILES_H_
#define NELVAS_TESTS_SUPPORT_TABLE_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "table/table_io.h"

struct FieldSpec {
  std::string Name;   // at most 10 characters; longer names fill all 11 bytes
  char Type;          // 'C', 'N', 'D', 'L', ...
  uint8_t Length;
  uint8_t Decimals;
};

// The fields of a word table: F1 C(40), F2 C(40), F12 N(1,0), F21 N(1,0).
std::vector<FieldSpec> WordTableFields(int word_width = 40);

// A whole table file: header dated 1 January 1999 (bytes 99, 1, 1), the
// descriptors, 0x0D, the records (each value padded with blanks, text
// left-aligned, numbers right-aligned, the deletion flag a blank unless
// `deleted` lists the record, from 1) and, unless told otherwise, 0x1A.
std::string BuildTableBytes(const std::vector<FieldSpec>& fields,
                            const std::vector<std::vector<std::string>>& records,
                            bool end_marker = true, const std::vector<int>& deleted = {});

// One word pair: Esperanto, German, level for D->E (F12), level for E->D (F21).
struct WordPair {
  std::string Esperanto;
  std::string German;
  std::string LevelDE;
  std::string LevelED;
};
std::string WordTableBytes(const std::vector<WordPair>& pairs);

// A fresh empty directory for this test under the system's temporary directory.
std::string ScratchDirectory();
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A word list holding `bytes`, in a file beside the tests' scratch directories,
// opened for reading: what the table tool's import reads a list from.
OwnedFile OpenListBytes(const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Writes the pairs as "<dir>/<name>" and opens it as TheTable, counting its levels.
// Returns the file's path.
std::string OpenWordTable(const std::vector<WordPair>& pairs, const std::string& name = "vortoj.dbf");

#endif  // NELVAS_TESTS_SUPPORT_TABLE_FILES_H_
