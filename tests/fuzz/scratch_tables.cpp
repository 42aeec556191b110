/*
 * Moves whole files in and out of memory and gives a fuzz process its own directory to work in. A
 * corpus folder becomes a sorted vector of file contents, and a guard object switches the working
 * directory and back.
 */
#include "scratch_tables.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

std::vector<std::string> TablesIn(const char* folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder)) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  // readdir promises no order; sorted names let an input that picks a table by index meet the same
  // one every time.
  std::sort(names.begin(), names.end());
  std::vector<std::string> tables;
  for (const std::string& name : names) tables.push_back(ReadWhole(std::string(folder) + "/" + name));
  return tables;
}

std::string MakeScratchDirectory(const char* name, rlim_t largest_file) {
  const char* base = std::getenv("NELVAS_FUZZ_SCRATCH");
  std::string pattern = std::string(base ? base : "/tmp") + "/nelvas-fuzz-" + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  rlimit limit{largest_file, largest_file};
  setrlimit(RLIMIT_FSIZE, &limit);
  // By default SIGXFSZ would kill the process at the size limit; ignored, the write returns EFBIG
  // instead.
  signal(SIGXFSZ, SIG_IGN);
  return pattern;
}

InDirectory::InDirectory(const std::string& directory) {
  // chdir runs only once Home is filled, so Entered also tells the destructor that Home is valid.
  Entered = getcwd(Home, sizeof Home) != nullptr && chdir(directory.c_str()) == 0;
}

InDirectory::~InDirectory() {
  if (Entered && chdir(Home) != 0) std::abort();
}
