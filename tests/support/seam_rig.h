// The file-services seam as the tests set it: raw system calls that count
// themselves and make a chosen one fail, and a stopped clock. Every test
// that fails a file call does it through this one rig. The rig replaces
// the raw calls beneath the file services (seam/system_calls.h), as
// SQLite's test_syscall replaces its aSyscall[] entries, so the services'
// own asking again after EINTR stays at work: a plan whose error is EINTR
// sees the failing call made again and succeed.
#ifndef NELVAS_TESTS_SUPPORT_SEAM_RIG_H_
#define NELVAS_TESTS_SUPPORT_SEAM_RIG_H_

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "seam/clock.h"
#include "seam/file_ops.h"

// The services of FileOps, each a kind of call (counted where its raw
// call is made: kOpen and kCreate are one raw open, told apart by O_CREAT);
// kEvery stands for all.
enum class FileCall {
  kOpen, kCreate, kReadAt, kWriteAt, kClose, kStat, kStatPath, kLock, kSync, kRename, kUnlink,
  kAppend, kChangeOwner, kChangeMode, kResolvePath, kRead, kExchange, kEvery
};

// A count or a last value of the rig that threads of one test (the tool
// reads long tables in parts side by side) may set at once: atomic, yet
// copied with its plan and read like the number it holds.
template <typename T>
struct SharedValue {
  std::atomic<T> Value{};  // the number itself

  SharedValue(T value = T{}) : Value(value) {}  // NOLINT: a plan names it as a number
  SharedValue(const SharedValue& other) : Value(other.Value.load()) {}
  SharedValue& operator=(const SharedValue& other) {
    Value = other.Value.load();
    return *this;
  }
  SharedValue& operator=(T value) {
    Value = value;
    return *this;
  }
  operator T() const { return Value.load(); }  // NOLINT: read as the number
  T operator++() { return ++Value; }
};

// What fails, and what the calls were. Reads, writes and closes are counted
// by kind on their own (fail_read, fail_write, fail_close); beside that,
// the calls of kind fail_kind (all calls for kEvery) are counted in `calls`,
// and the one numbered fail_call fails. A failing call returns -1 with
// `error` as errno (or nullptr, for a path resolution), or, with
// short_transfer, moves half its bytes, with nothing_moved none; with
// writes_lost a write pretends to have landed.
struct FaultPlan {
  SharedValue<int> reads = 0;   // positioned reads so far
  SharedValue<int> writes = 0;  // positioned writes so far
  SharedValue<int> closes = 0;  // closes so far
  int fail_read = 0;    // the read (from 1) that fails, 0 for none
  int fail_write = 0;   // the write (from 1) that fails, 0 for none
  int fail_close = 0;   // the close (from 1) that fails, 0 for none
  int error = EIO;      // the errno of a failing call
  bool short_transfer = false;  // a failing read, write or append moves half its bytes instead
  bool nothing_moved = false;   // a failing read, write or append moves no byte and returns 0
  // A failing positioned write tells that it wrote all its bytes but stores
  // none: what a run killed before the write leaves in the file.
  bool writes_lost = false;
  FileCall fail_kind = FileCall::kEvery;  // the calls that `calls` counts
  int fail_call = 0;    // the counted call (from 1) that fails, 0 for none
  bool stays_failed = false;  // every counted call after fail_call fails too, as on a full disk
  // Each kind fails with the errno its service most likely gives (EACCES
  // for an open, ENOSPC for a write, EXDEV for a rename, ...) instead of `error`.
  bool natural_errors = false;
  SharedValue<int> calls = 0;   // counted calls so far
  SharedValue<size_t> last_read_count = 0;   // bytes asked for by the latest positioned read
  SharedValue<off_t> last_read_position = 0; // where the latest positioned read started
  SharedValue<size_t> last_write_count = 0;  // bytes given to the latest positioned write
  SharedValue<off_t> last_write_position = 0; // where the latest positioned write started
};
extern FaultPlan Faults;
// Puts the counting, failing services in place with a fresh plan; the
// clock stays as it was.
void InstallFaults(const FaultPlan& plan);
// Puts the plain services back; a stopped clock stays stopped.
void RemoveFaults();
// Puts the plain services and raw calls back, the clock running again:
// what a test's end leaves for the next.
void ResetSeam();

// Seconds since the epoch at noon, local time, of `date`.
int64_t NoonOf(const CalendarDate& date);
// Stops the seam's clock (FileOps.Now) at noon of `date`, until FileOps is
// set again.
void StopClockAt(const CalendarDate& date);

#endif  // NELVAS_TESTS_SUPPORT_SEAM_RIG_H_
