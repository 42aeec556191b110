/*
 * Splits a range of items into parts and runs them side by side, the last part on the calling
 * thread. RunParts returns once all parts are done, so `work` must bear being called from several
 * threads at once.
 */
#include "tool/work_in_parts.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kMostParts = 4;

// What a thread of RunParts is given.
struct PartOfWork {
  const std::function<void(size_t)>* Work;
  size_t Part;
};

void* RunPart(void* given) {
  const PartOfWork& part = *static_cast<const PartOfWork*>(given);
  (*part.Work)(part.Part);
  return nullptr;
}

size_t Processors() {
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

void RunParts(size_t parts, const std::function<void(size_t)>& work) {
  if (parts == 0) return;
  std::vector<PartOfWork> given(parts);
  std::vector<pthread_t> threads(parts);
  std::vector<bool> started(parts, false);
  for (size_t part = 0; part + 1 < parts; ++part) {
    given[part] = {&work, part};
    started[part] = pthread_create(&threads[part], nullptr, RunPart, &given[part]) == 0;
  }
  work(parts - 1);
  for (size_t part = 0; part + 1 < parts; ++part) {
    if (started[part]) {
      pthread_join(threads[part], nullptr);
    } else {
      // A part whose thread could not be started runs here instead.
      work(part);
    }
  }
}
