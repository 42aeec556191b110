#include "speech/child_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

// The numbers of a /proc "children" file ("12 15 "), appended to `found`.
void AppendNumbers(const std::string& path, std::vector<pid_t>& found) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(file);
  const char* at = text.c_str();
  char* end = nullptr;
  for (long number = std::strtol(at, &end, 10); end != at; number = std::strtol(at, &end, 10)) {
    found.push_back(static_cast<pid_t>(number));
    at = end;
  }
}

// The children lists of `process`, one for each of its threads: a child
// is listed under the thread that started it.
std::vector<std::string> ChildrenListsOf(pid_t process) {
  std::vector<std::string> threads;
  const std::string folder = "/proc/" + std::to_string(process) + "/task";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return threads;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.') threads.push_back(folder + "/" + entry->d_name + "/children");
  }
  closedir(listing);
  return threads;
}

bool Holds(const std::vector<pid_t>& processes, pid_t process) {
  for (pid_t known : processes) {
    if (known == process) return true;
  }
  return false;
}

}  // namespace

void AdoptOrphans() {
#if defined(__linux__) && defined(PR_SET_CHILD_SUBREAPER)
  static bool adopting = false;
  if (!adopting) adopting = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
#endif
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const std::string& list : ChildrenListsOf(parent)) AppendNumbers(list, children);
  return children;
}

std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<pid_t> tree = {root};
  for (size_t next = 0; next < tree.size(); ++next) {
    for (pid_t child : ChildrenOf(tree[next])) {
      if (!Holds(tree, child)) tree.push_back(child);
    }
  }
  return tree;
}

void SignalTree(pid_t root, int signal_number) {
  // The whole tree is listed before any of it is signalled: a process
  // ended first would hand its children on and drop out of the walk.
  const std::vector<pid_t> tree = ProcessTree(root);
  killpg(root, signal_number);
  for (pid_t process : tree) kill(process, signal_number);
}
