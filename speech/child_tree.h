// The processes a helper program leaves behind it: what it started, also
// after it left its process group (setsid) or ended before them (a fork
// that exits at once). Both are found and ended here, so that no helper
// outlives the command or the session that started it.
//
// On Linux our process is made the reaper of its descendants' orphans
// (PR_SET_CHILD_SUBREAPER): a process whose parent ends becomes our child,
// not init's, and so stays where we can find it. Elsewhere only the
// helper's process group is reached.
#ifndef NELVAS_SPEECH_CHILD_TREE_H_
#define NELVAS_SPEECH_CHILD_TREE_H_

#include <sys/types.h>

#include <vector>

// Makes the orphans of our descendants our children; once is enough.
void AdoptOrphans();
// The processes whose parent is `parent`, as the system lists them now.
std::vector<pid_t> ChildrenOf(pid_t parent);
// `root`, its process group and every process below it, once each.
// A process that forks while this runs may leave a new child unlisted:
// callers that must end everything call it again until nothing is left.
std::vector<pid_t> ProcessTree(pid_t root);
// Sends `signal_number` to `root`'s process group and to every process of
// its tree (root included).
void SignalTree(pid_t root, int signal_number);

#endif  // NELVAS_SPEECH_CHILD_TREE_H_
