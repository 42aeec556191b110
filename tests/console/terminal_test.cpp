// The terminal backend on a pseudo-terminal inside the test: one write per
// wait, none without a wait, and every way the input ends.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "tests/support/console_script.h"

namespace {

// Kept outside the fixture because TestWrite is a free function; SetUp resets both for each test.
int write_calls = 0;
bool fail_writes = false;

ssize_t TestWrite(int fd, const void* bytes, size_t count) {
  // Failed calls count too; the test of failing writes relies on that to show that nothing is
  // tried again.
  ++write_calls;
  if (fail_writes) {
    errno = EIO;
    return -1;
  }
  return write(fd, bytes, count);
}

// A pseudo-terminal whose slave side the backend opens; the test types
// into and reads from the master side.
class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Reset before the terminal is opened, so a write made while opening would be counted and
    // would fail the test that expects none.
    write_calls = 0;
    fail_writes = false;
    TerminalWrite = TestWrite;
    PrepareConsole();
    std::string problem;
    ASSERT_TRUE(OpenTerminalOn(slave_, slave_, problem)) << problem;
  }

  void TearDown() override {
    CloseTerminal();
    // Put back only after CloseTerminal, so that the closing writes still pass through TestWrite.
    TerminalWrite = ::write;
    // HangUpEndsTheInput closes the master itself and leaves -1 here, which prevents a second
    // close.
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the backend has sent to the terminal so far.
  std::string Shown() {
    std::string all;
    char buffer[4096];
    pollfd readable{master_, POLLIN, 0};
    // Reading ends once nothing has come for 100 ms. The bytes are used up, so a second call
    // returns only what was sent after the first.
    while (poll(&readable, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(TerminalTest, EachWaitPresentsTheScreenInOneWrite) {
  WriteText("Saluton");
  Type("ab");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(write_calls, 1);
  EXPECT_NE(Shown().find("Saluton"), std::string::npos);
  EXPECT_EQ(ReadKey(), 'b');  // already waiting: no wait, no write
  EXPECT_EQ(write_calls, 1);
  WriteText("!");
  Type("c");
  EXPECT_EQ(ReadKey(), 'c');
  EXPECT_EQ(write_calls, 2);
  EXPECT_NE(Shown().find('!'), std::string::npos);
}

TEST_F(TerminalTest, LookingForKeysNeitherWritesNorWaits) {
  WriteText("Saluton");
  EXPECT_FALSE(KeyWaiting());
  DiscardWaitingKeys();
  Type("x");
  // Gives the typed byte 50 ms to pass through the pseudo-terminal before KeyWaiting looks for it.
  poll(nullptr, 0, 50);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(write_calls, 0);
}

TEST_F(TerminalTest, LoneEscArrivesAfterTheTimeout) {
  Type("\x1b");
  EXPECT_EQ(ReadKey(), kKeyEscape);
  Type("\x1b[B");
  // The down arrow comes as two keys, a 0 and then the scan code 0x50. It starts with the same ESC
  // byte that counted as a key of its own above, when nothing followed it.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0x50);
}

TEST_F(TerminalTest, CtrlCEndsTheInputAfterTheKeysBeforeIt) {
  // The literal is split because b is a hex digit and would otherwise become part of the escape.
  Type("a\x03" "b");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(ReadLine(), "");
}

TEST_F(TerminalTest, StopSignalsEndTheInput) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // raise returns only after the handler has run, so ReadKey meets a stop that is already noted.
    raise(signal_number);
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(InputEnded());
    // Ended input stays ended, so each signal needs a newly opened terminal on the same slave.
    CloseTerminal();
    PrepareConsole();
    std::string problem;
    ASSERT_TRUE(OpenTerminalOn(slave_, slave_, problem)) << problem;
  }
}

TEST_F(TerminalTest, HangUpEndsTheInput) {
  close(master_);
  master_ = -1;
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(InputEnded());
}

TEST_F(TerminalTest, FailedWritesEndTheInputWithoutRetrying) {
  fail_writes = true;
  WriteText("Saluton");
  Type("x");
  // The x has been typed but is not delivered: the screen is presented before the wait, and the
  // failed write ends the input.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(write_calls, 1);
  CloseTerminal();  // the last present and the goodbye are not tried again
  EXPECT_EQ(write_calls, 1);
}

TEST_F(TerminalTest, CloseLeavesTheAlternateScreenOnceAndGivesBackTheKeySource) {
  CloseTerminal();
  const std::string shown = Shown();
  EXPECT_EQ(shown.rfind("\x1b[?1049h", 0), 0u);
  EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos);
  CloseTerminal();
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(ReadKey(), 0);  // no terminal: no key will come
}

TEST(TerminalOpenTest, RefusesWhatIsNoTerminal) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string problem;
  EXPECT_FALSE(OpenTerminalOn(pipe_ends[0], pipe_ends[1], problem));
  EXPECT_NE(problem.find("not a terminal"), std::string::npos);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
