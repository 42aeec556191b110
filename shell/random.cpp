// A 64-bit permuted congruential generator: small, fast, and good enough
// that every place of a list is drawn about equally often.
#include "shell/random.h"

#include <sys/time.h>

namespace {

uint64_t state = 0x853c49e6748fea9bULL;

uint32_t NextRandom() {
  const uint64_t old = state;
  state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

}  // namespace

void SeedRandom(uint64_t seed) {
  state = 0;
  NextRandom();
  state += seed;
  NextRandom();
}

void SeedRandomFromClock() {
  timeval now{};
  gettimeofday(&now, nullptr);
  SeedRandom(static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec));
}

uint32_t RandomBelow(uint32_t n) {
  if (n == 0) return 0;
  // Rejection keeps the draw uniform: values past the last whole multiple of n are drawn again.
  const uint32_t limit = static_cast<uint32_t>(-n) % n;
  for (;;) {
    const uint32_t r = NextRandom();
    if (r >= limit) return r % n;
  }
}
