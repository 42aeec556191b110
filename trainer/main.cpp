// The trainer's entry point.
#include "trainer/trainer.h"

int main(int argc, char** argv) { return RunTrainer(argc, argv); }
