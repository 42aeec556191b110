// The pseudo-random generator of the drills and of promoting new words.
// Seeded once from the time of day at start-up; tests seed it themselves.
#ifndef NELVAS_SHELL_RANDOM_H_
#define NELVAS_SHELL_RANDOM_H_

#include <cstdint>

void SeedRandom(uint64_t seed);
void SeedRandomFromClock();
// A whole number drawn uniformly from 0 to n - 1; 0 when n is 0.
uint32_t RandomBelow(uint32_t n);

#endif  // NELVAS_SHELL_RANDOM_H_
