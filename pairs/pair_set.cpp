/*
 * Empties and presizes a set's slots.
 */
#include "pairs/pair_set.h"


void ClearPairSet(PairSet& set, size_t expected) {
  // Stays a power of two, since probes mask with size - 1.
  size_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  set.Slots.assign(slots, 0);
  set.Count = 0;
}
