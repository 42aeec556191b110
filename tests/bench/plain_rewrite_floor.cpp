// The least any safe rewrite of a table does, whatever it changes: read the
// file in one read, write its bytes to a new file beside it, sync that,
// rename it over the table and sync the directory. Nothing is looked at:
// what a command costs beyond this is its own work.
//   plain_rewrite_floor TABLE     prints the bytes it wrote
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string WholeFile(const char* path) {
  std::string bytes;
  const int file = open(path, O_RDONLY);
  struct stat info {};
  if (file < 0 || fstat(file, &info) != 0) return bytes;
  bytes.resize(size_t(info.st_size));
  if (pread(file, bytes.data(), bytes.size(), 0) != info.st_size) bytes.clear();
  close(file);
  return bytes;
}

bool WriteSynced(const std::string& path, const std::string& bytes) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return false;
  const bool written = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(file) == 0;
  return close(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_rewrite_floor TABLE\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string bytes = WholeFile(argv[1]);
  if (bytes.empty()) return 1;
  const std::string fresh_path = path + ".new";
  if (!WriteSynced(fresh_path, bytes) || rename(fresh_path.c_str(), path.c_str()) != 0) return 1;
  const size_t slash = path.rfind('/');
  const int directory = open(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), O_RDONLY);
  if (directory < 0 || fsync(directory) != 0) return 1;
  close(directory);
  std::printf("%zu\n", bytes.size());
  return 0;
}
