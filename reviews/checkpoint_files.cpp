/*
 * Finds, reads, checks and writes checkpoint files, and fingerprints the log they belong to. A
 * large checkpoint goes through OpenCheckpointPieces, which verifies the whole file first; only
 * then does ReadPiecesFrom hand out a reader that refills itself from the pieces' shared buffer.
 * ExtendFingerprint carries a log's fingerprint forward, spreading whole segments over threads.
 * Failures come back as false, except in WriteCheckpointFile, which reports nothing.
 */
#include "reviews/checkpoint_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "files/file_replace.h"
#include "reviews/review_scan.h"
#include "seam/file_ops.h"

namespace {

// A checkpoint is bounded by its table's pairs: one this large is no
// checkpoint of ours.
constexpr int64_t kLargestCheckpoint = int64_t{1} << 30;
constexpr size_t kFingerprintChunk = size_t{1} << 18;  // read a quarter megabyte at a time: it stays in the cache

// Closes the descriptor it holds when it goes.
struct OpenFile {
  int Descriptor;  // -1 for none
  ~OpenFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

// Takes the bytes [from, to) of `file` into `fingerprint`.
bool FingerprintBytes(int file, int64_t from, int64_t to, LogFingerprint& fingerprint) {
  // An empty or backward range makes an empty chunk and skips the loop, so it counts as success
  // with nothing taken.
  std::string chunk(size_t(std::min<int64_t>(std::max<int64_t>(to - from, 0), int64_t(kFingerprintChunk))), '\0');
  for (int64_t at = from; at < to;) {
    const ssize_t got = FileOps.ReadAt(file, chunk.data(), size_t(std::min<int64_t>(to - at, int64_t(chunk.size()))),
                                       off_t(at));
    // A read of 0 bytes fails too: the file ends before `to`, and the fingerprint would cover less
    // than was asked.
    if (got <= 0) return false;
    TakeIntoFingerprint(fingerprint, std::string_view(chunk.data(), size_t(got)));
    at += got;
  }
  return true;
}

}  // namespace

std::string CheckpointFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative path is passed over, since it would lead to a different folder with each working
  // directory.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/nelvas";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/nelvas";
  return "";
}

std::string CheckpointPath(const std::string& folder, const std::string& key, const char* kind) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t hash = std::hash<std::string>{}(key);
  std::string name(16, '0');
  // Fills from the right, one hex digit per four bits: a hash of 0x2f gives fourteen zeros and
  // then "2f".
  for (int n = 15; n >= 0; --n, hash >>= 4) name[size_t(n)] = kHex[hash & 15];
  return folder + "/" + name + "." + kind;
}

bool ReadCheckpointFile(const std::string& path, std::string& bytes) {
  // O_NONBLOCK keeps the open from hanging on a named pipe, which the S_ISREG test then turns
  // away; O_NOFOLLOW refuses a symbolic link as the last part of the path.
  OpenFile file{FileOps.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat status {};
  if (file.Descriptor < 0 || FileOps.Stat(file.Descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kLargestCheckpoint) {
    return false;
  }
  bytes.resize(size_t(status.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = FileOps.ReadAt(file.Descriptor, bytes.data() + done, bytes.size() - done, off_t(done));
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

CheckpointPieces::~CheckpointPieces() {
  if (File >= 0) FileOps.Close(File);
}

// Expects fresh `pieces`. On false the descriptor may still be open; the destructor of `pieces`
// closes it.
bool OpenCheckpointPieces(const std::string& path, std::string_view magic, CheckpointPieces& pieces) {
  pieces.File = FileOps.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (pieces.File < 0 || FileOps.Stat(pieces.File, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kLargestCheckpoint || status.st_size < int64_t(magic.size() + kFingerprintBytes)) {
    return false;
  }
  pieces.Start = int64_t(magic.size());
  pieces.End = int64_t(status.st_size) - int64_t(kFingerprintBytes);
  std::string own(kFingerprintBytes, '\0');
  std::string first(magic.size(), '\0');
  LogFingerprint fingerprint = StartFingerprint();
  if (FileOps.ReadAt(pieces.File, first.data(), first.size(), 0) != ssize_t(first.size()) || first != magic ||
      FileOps.ReadAt(pieces.File, own.data(), own.size(), off_t(pieces.End)) != ssize_t(own.size()) ||
      !FingerprintBytes(pieces.File, 0, pieces.End, fingerprint)) {
    return false;
  }
  CheckpointReader kept{own, true, {}};
  return SameFingerprint(kept.GetFingerprint(), fingerprint);
}

// The reader refers to `pieces`, which must outlive it and stay in place. Readers of the same
// `pieces` share Buffer and Next, so starting a second one spoils the first.
CheckpointReader ReadPiecesFrom(CheckpointPieces& pieces, int64_t at) {
  pieces.Next = at;
  CheckpointReader reader;
  reader.More = [&pieces](std::string_view& left, size_t wanted) {
    // Copied out because `left` points into Buffer, which the resize may move and the reads below
    // overwrite.
    const std::string kept(left);  // a few bytes of a value begun
    pieces.Buffer.resize(std::max(kFingerprintChunk, wanted));
    std::memcpy(pieces.Buffer.data(), kept.data(), kept.size());
    size_t filled = kept.size();
    while (filled < pieces.Buffer.size() && pieces.Next < pieces.End) {
      const size_t count = size_t(std::min<int64_t>(int64_t(pieces.Buffer.size() - filled), pieces.End - pieces.Next));
      const ssize_t got = FileOps.ReadAt(pieces.File, pieces.Buffer.data() + filled, count, off_t(pieces.Next));
      if (got <= 0) break;
      filled += size_t(got);
      pieces.Next += got;
    }
    left = std::string_view(pieces.Buffer.data(), filled);
    return filled >= wanted;
  };
  return reader;
}

// Next lies past everything buffered, so the unread bytes are subtracted. After 262144 bytes are
// read from byte 8, Next is 262152; once a 4-byte value is taken, 262140 are left and the place is
// 12. This holds only while reader.Whole is true, since a failed read empties Left.
int64_t PlaceOf(const CheckpointPieces& pieces, const CheckpointReader& reader) {
  return pieces.Next - int64_t(reader.Left.size());
}

// With segments of S bytes, a prefix ending at 2.5 S and `to` at 5.2 S, it first completes the
// third segment, then takes two whole ones on the workers, then puts 0.2 S into Last. On false,
// `prefix` may hold segments never filled and must not be used.
bool ExtendFingerprint(int file, int64_t to, int workers, SegmentedFingerprint& prefix) {
  int64_t at = int64_t(FingerprintedBytes(prefix));
  if (prefix.Last.Length != 0) {  // the rest of the segment begun
    const int64_t end = std::min<int64_t>(to, at + int64_t(kFingerprintSegment - prefix.Last.Length));
    if (!FingerprintBytes(file, at, end, prefix.Last)) return false;
    at = end;
    if (prefix.Last.Length == kFingerprintSegment) {
      prefix.Whole.push_back(prefix.Last);
      prefix.Last = StartFingerprint();
    }
  }
  const size_t first = prefix.Whole.size();
  const size_t whole = size_t(std::max<int64_t>(0, to - at) / int64_t(kFingerprintSegment));
  // Sized before the threads start, so that the vector never moves under them and each thread
  // writes only its own elements.
  prefix.Whole.resize(first + whole, StartFingerprint());
  std::atomic<bool> failed{false};
  const auto take_every = [&](size_t start, size_t step) {
    for (size_t n = start; n < whole; n += step) {
      const int64_t from = at + int64_t(n * kFingerprintSegment);
      if (!FingerprintBytes(file, from, from + int64_t(kFingerprintSegment), prefix.Whole[first + n])) failed = true;
    }
  };
  const size_t threads = std::min<size_t>(size_t(ReviewWorkers(workers)), std::max<size_t>(whole, 1));
  std::vector<std::thread> helpers;
  // The calling thread takes share 0 itself. Five segments on two threads are split into 0, 2, 4
  // and 1, 3.
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(take_every, t, threads);
  take_every(0, threads);
  for (std::thread& helper : helpers) helper.join();
  at += int64_t(whole * kFingerprintSegment);
  return !failed && FingerprintBytes(file, at, to, prefix.Last);
}

bool EndsAfterWholeLine(int file, int64_t size) {
  char last[2] = {};
  if (size < 2 || FileOps.ReadAt(file, last, 2, off_t(size - 2)) != 2) return false;
  // "ab\n" passes, while "a\n\n" and a last line without its newline do not.
  return last[1] == '\n' && last[0] != '\n';
}

void WriteCheckpointFile(const std::string& folder, const std::string& path, std::string_view bytes) {
  const size_t slash = folder.rfind('/');
  // The parent comes first because a directory can't be made inside a missing one. Both results
  // are ignored, as the call also fails when the folder already exists.
  if (slash != std::string::npos && slash > 0) FileOps.MakeDirectory(folder.substr(0, slash).c_str(), 0700);
  FileOps.MakeDirectory(folder.c_str(), 0700);
  std::string failure;
  ReplaceFile(FileReplacement{path, -1, "checkpoint"}, {bytes}, failure);
}
