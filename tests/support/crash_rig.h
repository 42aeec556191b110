// A power cut, simulated as LevelDB's fault-injection environment has it:
// the file services (FileOps) keep what is needed to undo every change
// that has not been made to last (a write until its file's sync; a new
// name, a rename, a swap or a removal until its directory's sync), and a
// simulated crash undoes all of those. Beside it a kill point: the first
// `changes_before_kill` changing calls happen, every later one fails
// without changing anything, as if the program had been killed there.
//
// The tests then judge what the crash left: the old table or the new one,
// and never something a reader reads otherwise than check judges it.
#ifndef NELVAS_TESTS_SUPPORT_CRASH_RIG_H_
#define NELVAS_TESTS_SUPPORT_CRASH_RIG_H_

// Puts the recording services in place; after `changes_before_kill`
// changing calls (write, append, create, rename, swap, removal, change of
// owner or mode, sync) every later one fails (EIO) and changes nothing;
// a negative number lets every call happen.
void InstallCrashRig(int changes_before_kill);
// How many changing calls were made since InstallCrashRig, killed ones
// not counted.
int ChangingCallsMade();
// Undoes every change that was not made to last, newest first, and puts
// the plain services back.
void CrashNow();

#endif  // NELVAS_TESTS_SUPPORT_CRASH_RIG_H_
