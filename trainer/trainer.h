// The trainer as a program: its command line and its terminal around the
// session.
#ifndef NELVAS_TRAINER_TRAINER_H_
#define NELVAS_TRAINER_TRAINER_H_

// "--help" (or "-h") and "--version" print to standard output and return 0,
// without a terminal. An unknown option or more than one operand is a usage
// error: a message and the usage line on standard error, exit code 2, and no
// table is opened. Otherwise the terminal is taken over,
// the session runs, the terminal is restored and any problem is told on
// standard error. Returns the exit code: 0, or 1 when standard input and
// output are no terminal, the table could not be opened or a change did not
// reach the table file.
int RunTrainer(int argc, char** argv);

#endif  // NELVAS_TRAINER_TRAINER_H_
