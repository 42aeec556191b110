#include "tool/work_in_parts.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

constexpr size_t kMostParts = 4;

// What a thread of RunParts is given.
struct PartOfWork {
  const std::function<void(size_t)>* Work;  // the work of every part
  size_t Part;                              // the part this thread does
  std::exception_ptr Thrown;                // what the work threw (std::bad_alloc when memory ran out), or none
};

// An exception must not leave a thread: it would end the program without
// a word. It is kept for RunParts to throw again on the calling thread,
// once every part has ended.
void* RunPart(void* given) {
  auto& part = *static_cast<PartOfWork*>(given);
  try {
    (*part.Work)(part.Part);
  } catch (...) {
    part.Thrown = std::current_exception();
  }
  return nullptr;
}

// The processors this process may run on: those of its affinity, which
// taskset, a container or a batch system may have narrowed, rather than
// all the machine has. Threads beyond them only take turns on the same
// processor, each with its own memory to fill.
size_t Processors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0) {
    return static_cast<size_t>(CPU_COUNT(&usable));
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

}  // namespace

size_t PartsFor(size_t items, size_t least_per_part) {
  const size_t worth = least_per_part > 0 ? items / least_per_part : items;
  // For 1000 items, at least 300 each, and 8 processors this is min(3, 8, 4) = 3.
  return std::max<size_t>(1, std::min({worth, Processors(), kMostParts}));
}

PartRange NthPart(size_t first, size_t end, size_t parts, size_t part) {
  const size_t items = end - first;
  // Neighbours compute the same bound, so nothing is lost or doubled: 10 items in 3 parts give
  // 0-3, 3-6 and 6-10.
  return {first + items * part / parts, first + items * (part + 1) / parts};
}

// pthread_create, not std::thread: a thread that cannot be started is a
// returned failure, and its part is then done on the calling thread, where
// std::thread would throw std::system_error with the parts already started
// still running; and a std::thread still joinable when an exception leaves
// this function would end the program (std::terminate). Here every started
// thread is joined before anything is thrown on.
void RunParts(size_t parts, const std::function<void(size_t)>& work) {
  if (parts == 0) return;
  std::vector<PartOfWork> given(parts);
  std::vector<pthread_t> threads(parts);
  std::vector<bool> started(parts, false);
  for (size_t part = 0; part + 1 < parts; ++part) {
    given[part] = {&work, part, nullptr};
    started[part] = pthread_create(&threads[part], nullptr, RunPart, &given[part]) == 0;
  }
  // The last part runs here; every started thread is joined whatever it
  // throws, and the first exception is thrown again after.
  given[parts - 1] = {&work, parts - 1, nullptr};
  RunPart(&given[parts - 1]);
  for (size_t part = 0; part + 1 < parts; ++part) {
    if (started[part]) {
      pthread_join(threads[part], nullptr);
    } else {
      RunPart(&given[part]);
    }
  }
  for (const PartOfWork& part : given) {
    if (part.Thrown) std::rethrow_exception(part.Thrown);
  }
}
