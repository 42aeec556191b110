// Runs every file of the directories given on the command line through a
// fuzz target once, in the ordinary build: the seeds, and the inputs that
// once broke a target, stay tests without libFuzzer. A target's own checks
// abort on a fault; the sanitized build adds the sanitizers' checks.
//
//   replay_<target> DIRECTORY...
//
// A directory that is not there is passed over with a note (the peer
// tables lie beside the repository, not in it).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void ReplayFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // Printed first, so that the input which aborts is the last one named.
  std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/nelvas-replay-XXXXXX";
  if (mkdtemp(pattern) == nullptr || setenv("NELVAS_FUZZ_SCRATCH", pattern, 1) != 0) {
    std::perror("replay: scratch directory");
    return 1;
  }
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::is_directory(argv[i])) {
      std::printf("%s: not there, passed over\n", argv[i]);
      continue;
    }
    for (const auto& file : FilesOf(argv[i])) {
      ReplayFile(file);
      ++replayed;
    }
  }
  std::filesystem::remove_all(pattern);
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
