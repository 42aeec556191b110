// A long job in parts: the parts cover the items once each, and every part
// is done, on threads or, when none can be started, on the calling one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "tool/work_in_parts.h"

// Whether the address sanitizer watches this build (GCC and Clang tell it apart).
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

TEST(WorkInPartsTest, ThePartsCoverTheItemsOnceEachInOrder) {
  const struct {
    size_t First, End, Parts;
  } cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 10, 3}, {1, 65536, 4}, {5, 9, 4}, {0, 7, 2}};
  for (const auto& c : cases) {
    size_t next = c.First;
    for (size_t part = 0; part < c.Parts; ++part) {
      const PartRange range = NthPart(c.First, c.End, c.Parts, part);
      EXPECT_EQ(range.First, next) << c.First << ".." << c.End << " in " << c.Parts << ", part " << part;
      EXPECT_LE(range.End - range.First, (c.End - c.First) / c.Parts + 1);
      next = range.End;
    }
    EXPECT_EQ(next, c.End);
  }
}

TEST(WorkInPartsTest, AShortJobIsOnePartAndALongOneAtMostFour) {
  EXPECT_EQ(PartsFor(0, 4096), 1u);
  EXPECT_EQ(PartsFor(8191, 4096), 1u);
  const size_t processors = size_t(sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(PartsFor(8192, 4096), std::min<size_t>(2, processors));
  EXPECT_EQ(PartsFor(1000000, 4096), std::min<size_t>(4, processors));
}

// Runs four parts and tells whether each ran exactly once.
bool EachPartRanOnce(std::vector<std::atomic<int>>& runs) {
  RunParts(runs.size(), [&runs](size_t part) { ++runs[part]; });
  for (const std::atomic<int>& count : runs) {
    if (count != 1) return false;
  }
  return true;
}

TEST(WorkInPartsTest, EveryPartRunsOnce) {
  std::vector<std::atomic<int>> runs(4);
  EXPECT_TRUE(EachPartRanOnce(runs));
}

// With the address space nearly used up no thread gets its stack; the
// calling thread then does the parts itself. Exits 0 when each part ran
// once, 1 when not, 2 when the limit could not be set.
[[noreturn]] void RunPartsWithoutRoomForThreads() {
  std::vector<std::atomic<int>> runs(4);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 20);
  const rlimit tight{room, room};
  if (pages == 0 || setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(2);
  const bool once = EachPartRanOnce(runs);
  std::_Exit(once ? 0 : 1);
}

// In a child of its own, so that the limit binds nothing else. The
// address sanitizer maps its own memory as it goes and cannot live under
// such a limit: the plain build runs this case.
TEST(WorkInPartsTest, EveryPartRunsOnceWhenNoThreadCanStart) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer cannot run with its address space used up";
#endif
  EXPECT_EXIT(RunPartsWithoutRoomForThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
