#include "tool/language/aspell_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "speech/child_process.h"

namespace {

constexpr const char* kAspellProgram = "aspell";
constexpr const char* kBannerStart = "@(#)";  // aspell's first line once the dictionary is loaded
constexpr size_t kChunk = 65536;

// --sug-mode=fast: the suggestions of a few hundred unknown words take a
// few seconds in the normal mode, a fraction of that in this one, and they
// are nearly as good.
std::vector<std::string> AspellCommand(const SpellingLanguage& language) {
  return {kAspellProgram, "-a", std::string("--lang=") + language.Code, "--encoding=utf-8", "--sug-mode=fast"};
}

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// A pipe whose two ends we do not hand to any other child.
bool MakePipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

std::string MissingDictionary(const SpellingLanguage& language, const std::string& said) {
  return std::string("aspell has no ") + language.Name + " dictionary (it says: " + said +
         "): install the Debian package " + language.Package;
}

// Reads aspell's first line, whole, into `line`; what follows it stays in
// checker.Incoming. False when aspell ended first.
bool ReadFirstLine(SpellChecker& checker, std::string& line) {
  char buffer[4096];
  for (;;) {
    const size_t end = checker.Incoming.find('\n');
    if (end != std::string::npos) {
      line = checker.Incoming.substr(0, end);
      checker.Incoming.erase(0, end + 1);
      return true;
    }
    const ssize_t got = read(checker.FromAspell, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      line = checker.Incoming;
      return false;
    }
    checker.Incoming.append(buffer, static_cast<size_t>(got));
  }
}

// Starts the process with its standard input and output on new pipes, its
// errors with its output, so that a missing dictionary shows as its first line.
bool StartAspell(SpellChecker& checker, const SpellingLanguage& language) {
  int to[2], from[2];
  if (!MakePipe(to)) return false;
  if (!MakePipe(from)) {
    close(to[0]);
    close(to[1]);
    return false;
  }
  int error = 0;
  checker.Process = StartChild(AspellCommand(language), ChildStreams{to[0], from[1], kSameAsOutput}, error);
  close(to[0]);
  close(from[1]);
  checker.ToAspell = to[1];
  checker.FromAspell = from[0];
  if (checker.Process >= 0) return true;
  CloseDescriptor(checker.ToAspell);
  CloseDescriptor(checker.FromAspell);
  errno = error;
  return false;
}

void EndProcess(SpellChecker& checker) {
  CloseDescriptor(checker.ToAspell);
  CloseDescriptor(checker.FromAspell);
  if (checker.Process >= 0) WaitForChild(checker.Process);
  checker.Process = -1;
}

// Hands aspell as much of the outgoing lines as it takes now; its input
// is closed once everything is sent, which lets it finish and end.
void SendMore(SpellChecker& checker) {
  const size_t left = checker.Outgoing.size() - checker.Sent;
  const ssize_t sent = write(checker.ToAspell, checker.Outgoing.data() + checker.Sent, left < kChunk ? left : kChunk);
  if (sent > 0) checker.Sent += static_cast<size_t>(sent);
  if (sent < 0 && errno != EINTR && errno != EAGAIN) checker.Sent = checker.Outgoing.size();  // aspell is gone
  if (checker.Sent == checker.Outgoing.size()) CloseDescriptor(checker.ToAspell);
}

void ReceiveMore(SpellChecker& checker) {
  char buffer[kChunk];
  const ssize_t got = read(checker.FromAspell, buffer, sizeof buffer);
  if (got > 0) checker.Incoming.append(buffer, static_cast<size_t>(got));
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) CloseDescriptor(checker.FromAspell);
}

// One round: waits until some checker can take or give bytes, and moves
// them. Writing and reading in turn is what keeps both sides going: aspell
// stops reading while its answers fill the pipe back to us. False when no
// checker has anything left to move.
bool MoveBytes(std::vector<SpellChecker*>& checkers) {
  std::vector<pollfd> waits;
  std::vector<SpellChecker*> owners;  // owners[i] is the checker of waits[i]
  for (SpellChecker* checker : checkers) {
    if (checker->ToAspell >= 0) {
      waits.push_back({checker->ToAspell, POLLOUT, 0});
      owners.push_back(checker);
    }
    if (checker->FromAspell >= 0) {
      waits.push_back({checker->FromAspell, POLLIN, 0});
      owners.push_back(checker);
    }
  }
  if (waits.empty()) return false;
  if (poll(waits.data(), waits.size(), -1) < 0) return errno == EINTR;
  for (size_t i = 0; i < waits.size(); ++i) {
    if (waits[i].revents == 0) continue;
    if (waits[i].events == POLLOUT) {
      SendMore(*owners[i]);
    } else {
      ReceiveMore(*owners[i]);
    }
  }
  return true;
}

// "& word count offset: one, two" or "# word offset": the unknown word and
// its suggestions. False for every other line (a known word, a root).
bool ReadUnknownWord(std::string_view line, Misspelling& misspelling) {
  if (line.size() < 3 || (line[0] != '&' && line[0] != '#') || line[1] != ' ') return false;
  const size_t word_end = line.find(' ', 2);
  misspelling.Word = std::string(line.substr(2, word_end == std::string_view::npos ? line.size() - 2 : word_end - 2));
  misspelling.Suggestions.clear();
  const size_t list = line.find(": ");
  if (line[0] != '&' || list == std::string_view::npos) return true;
  size_t start = list + 2;
  while (start < line.size() && misspelling.Suggestions.size() < kMostSuggestions) {
    const size_t end = std::min(line.find(", ", start), line.size());
    misspelling.Suggestions.emplace_back(line.substr(start, end - start));
    start = end + 2;
  }
  return true;
}

}  // namespace

bool StartSpellChecker(SpellChecker& checker, const SpellingLanguage& language) {
  checker.Language = &language;
  if (!StartAspell(checker, language)) {
    const int error = errno;
    checker.AspellMissing = error == ENOENT;
    checker.Failure = error == ENOENT ? std::string("aspell is not installed: install the Debian packages ") +
                                            kAspellPackage + " and " + language.Package
                                      : std::string("aspell could not be started: ") + std::strerror(error);
    return false;
  }
  std::string first;
  if (ReadFirstLine(checker, first) && first.compare(0, std::strlen(kBannerStart), kBannerStart) == 0) {
    // Only our end writes: aspell's input must not hold our writes back.
    fcntl(checker.ToAspell, F_SETFL, fcntl(checker.ToAspell, F_GETFL) | O_NONBLOCK);
    return true;
  }
  checker.Failure = MissingDictionary(language, first.empty() ? "nothing" : first);
  EndProcess(checker);
  return false;
}

void StopSpellChecker(SpellChecker& checker) { EndProcess(checker); }

void CheckEntries(std::vector<SpellChecker*>& checkers, const std::vector<const std::vector<SpellingEntry>*>& entries) {
  for (size_t i = 0; i < checkers.size(); ++i) checkers[i]->Outgoing = LinesAsking(*entries[i]);
  // A checker that ends early must not end us with SIGPIPE: its write fails instead.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  while (MoveBytes(checkers)) {
  }
  sigaction(SIGPIPE, &previous, nullptr);
  for (SpellChecker* checker : checkers) EndProcess(*checker);
}

std::string LinesAsking(const std::vector<SpellingEntry>& entries) {
  std::string lines = "!\n";
  for (const SpellingEntry& entry : entries) {
    lines += '^';
    lines += entry.Text;
    lines += '\n';
  }
  return lines;
}

bool ReadAnswers(std::string_view answers, const std::vector<SpellingEntry>& entries,
                 std::vector<Misspelling>& misspellings) {
  size_t entry = 0, start = 0;
  Misspelling found;
  while (entry < entries.size()) {
    const size_t end = answers.find('\n', start);
    if (end == std::string_view::npos) return false;
    const std::string_view line = answers.substr(start, end - start);
    start = end + 1;
    if (line.empty()) {
      ++entry;  // the empty line ends the answer to one entry
    } else if (ReadUnknownWord(line, found)) {
      found.Record = entries[entry].Record;
      misspellings.push_back(found);
    }
  }
  return true;
}
