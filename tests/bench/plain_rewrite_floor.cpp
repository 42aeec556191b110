// The least any safe rewrite of a table does, whatever it changes: read the
// file in one read, write its bytes to a new file beside it, sync that,
// rename it over the table and sync the directory. Nothing is looked at:
// what a command costs beyond this is its own work.
//   plain_rewrite_floor TABLE     prints the bytes it wrote
#include "tests/bench/floor_files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_rewrite_floor TABLE\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string bytes = WholeFile(argv[1]);
  if (bytes.empty()) return 1;
  if (!ReplaceSynced(path, bytes)) return 1;
  std::printf("%zu\n", bytes.size());
  return 0;
}
