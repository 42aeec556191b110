// What the rewrite floors share: reading a table in one read, and putting
// new bytes in its place as a safe rewrite must (a new file beside it,
// synced, renamed over it, the directory synced). Plain POSIX calls, so
// that the floors measure the least the system itself asks.
#ifndef NELVAS_TESTS_BENCH_FLOOR_FILES_H_
#define NELVAS_TESTS_BENCH_FLOOR_FILES_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// The whole file at `path`; empty when it cannot be read.
inline std::string WholeFile(const char* path) {
  std::string bytes;
  const int file = open(path, O_RDONLY);
  struct stat info {};
  if (file < 0 || fstat(file, &info) != 0) return bytes;
  bytes.resize(size_t(info.st_size));
  if (pread(file, bytes.data(), bytes.size(), 0) != info.st_size) bytes.clear();
  close(file);
  return bytes;
}

// `bytes` in place of the file at `path`: written beside it, synced,
// renamed over it, the directory synced. False when a step failed.
inline bool ReplaceSynced(const std::string& path, const std::string& bytes) {
  const std::string fresh_path = path + ".new";
  const int file = open(fresh_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return false;
  const bool written = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(file) == 0;
  if (close(file) != 0 || !written || rename(fresh_path.c_str(), path.c_str()) != 0) return false;
  const size_t slash = path.rfind('/');
  const int directory = open(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), O_RDONLY);
  const bool synced = directory >= 0 && fsync(directory) == 0;
  if (directory >= 0) close(directory);
  return synced;
}

#endif  // NELVAS_TESTS_BENCH_FLOOR_FILES_H_
