// The trainer's entry point.
#include <cstdio>

int main() {
  std::puts("nelvas: the trainer's start-up is not built yet.");
  return 0;
}
