// A long job in parts: the parts cover the items once each, and every part
// is done, on threads or, when none can be started, on the calling one.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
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
  // The processors this process may run on, as the parts count them: under
  // `taskset -c 0,1` two, whatever the machine has.
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  const auto processors = static_cast<size_t>(CPU_COUNT(&usable));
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

// A part that throws, on a thread or on the calling one: RunParts returns
// only once every other part has ended, and throws the first exception in
// the parts' order, so that nothing still runs on memory the caller frees
// as the exception leaves it.
TEST(WorkInPartsTest, EveryPartEndsBeforeTheFirstExceptionIsThrownOn) {
  const struct {
    const char* What;
    std::vector<size_t> Throwing;  // the parts that throw, at once
    size_t Thrown;                 // the part whose exception arrives
  } cases[] = {
      {"a thread's part", {0}, 0},
      {"the calling thread's part", {3}, 3},
      {"two parts: the first in order", {2, 1}, 1},
      {"every part", {0, 1, 2, 3}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::atomic<bool>> ended(4);
    std::string thrown;
    try {
      RunParts(ended.size(), [&](size_t part) {
        for (const size_t throwing : c.Throwing) {
          if (part == throwing) throw std::runtime_error("part " + std::to_string(part));
        }
        // Slower than the throwing part, so that a RunParts that threw on
        // at once would leave it running.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended[part] = true;
      });
    } catch (const std::runtime_error& error) {
      thrown = error.what();
    }
    EXPECT_EQ(thrown, "part " + std::to_string(c.Thrown)) << c.What;
    for (size_t part = 0; part < ended.size(); ++part) {
      bool throws = false;
      for (const size_t throwing : c.Throwing) throws = throws || part == throwing;
      EXPECT_EQ(ended[part].load(), !throws) << c.What << ", part " << part;
    }
  }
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
