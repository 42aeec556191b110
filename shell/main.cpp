// The trainer's entry point.
#include "shell/trainer.h"

int main(int argc, char** argv) { return RunTrainer(argc, argv); }
