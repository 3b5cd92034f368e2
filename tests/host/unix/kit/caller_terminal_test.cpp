/*
 * Checks the rule that tells whether a calling process sits on a given pseudo-terminal, directly
 * or inside a velmo copy nested in it. caller_on_terminal gets its facts through the ProcessTable
 * interface, so the first test feeds it a made-up process tree, while the later ones read real
 * processes through SystemProcessTable. Those fork children onto fresh pseudo-terminals or into a
 * shell, and skip themselves where there is no process table.
 */
#include "host/unix/kit/caller_terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "support/temp_dir.h"

namespace velmo {
namespace {

struct FakeProcess {
  pid_t parent;
  // 0 means no controlling terminal, as for pids 300 and 800 below.
  dev_t terminal;
  bool velmo = false;
};

class FakeTable final : public ProcessTable {
 public:
  explicit FakeTable(std::map<pid_t, FakeProcess> processes) : processes_(std::move(processes)) {}
  std::optional<ProcessEntry> entry(pid_t pid) const override {
    auto found = processes_.find(pid);
    if (found == processes_.end()) return std::nullopt;
    return ProcessEntry{found->second.parent, found->second.terminal};
  }
  // An unknown pid is no copy, so a missing ancestor gives false here and nullopt from entry.
  bool is_velmo_copy(pid_t pid) const override {
    auto found = processes_.find(pid);
    return found != processes_.end() && found->second.velmo;
  }

 private:
  std::map<pid_t, FakeProcess> processes_;
};

const dev_t OUTER = makedev(136, 0);
const dev_t OURS = makedev(136, 1);  // the pseudo-terminal of the copy at pid 100
const dev_t NESTED = makedev(136, 2);
const dev_t DEEPER = makedev(136, 300);
const dev_t TMUX_PANE = makedev(136, 3);
const dev_t EMULATOR = makedev(136, 4);
const dev_t ELSEWHERE = makedev(136, 5);

// A login shell on OUTER runs velmo (100) around a shell on OURS; inside it
// run an I=59 copy (200) whose shell starts a third copy (210), a tmux server
// that left its terminal (300), and a terminal emulator (400).
const FakeTable PROCESSES({
    {50, {1, OUTER}},
    {100, {50, OUTER, true}},
    {101, {100, OURS}},
    {102, {101, OURS}},
    {200, {101, OURS, true}},
    {201, {200, NESTED}},
    {202, {201, NESTED}},
    {210, {201, NESTED, true}},
    {211, {210, DEEPER}},
    {212, {211, DEEPER}},
    {300, {1, 0}},
    {301, {300, TMUX_PANE}},
    {302, {301, TMUX_PANE}},
    {400, {101, OURS}},
    {401, {400, EMULATOR}},
    {402, {401, EMULATOR}},
    {500, {50, OUTER}},
    {600, {999, ELSEWHERE}},
    {700, {701, ELSEWHERE}},
    {701, {700, ELSEWHERE}},
    {800, {101, 0}},
});

// Caller 212 shows the nesting: it is on DEEPER, its ancestor 210 is a copy sitting on NESTED, and
// 200 is a copy sitting on OURS, so it counts. Caller 402 has the ancestor 400 on OURS too, but
// 400 is not marked as a copy, so it does not.
TEST(CallerTerminal, OwnTerminalAndCopiesNestedInItCountTheRestDoNot) {
  struct Case {
    pid_t caller;
    bool ours;
    const char* what;
  };
  // Pids 700 and 701 are each other's parent, so that case also proves that the search ends. 800
  // has a parent on OURS, yet does not inherit its terminal.
  const Case cases[] = {
      {102, true, "a program on the copy's own terminal"},
      {101, true, "the copy's COMMAND itself"},
      {202, true, "inside a copy nested in this one"},
      {212, true, "two copies deep"},
      {302, false, "in a tmux server that left the terminal"},
      {402, false, "in a terminal emulator started from inside"},
      {500, false, "beside the copy, on its outer terminal"},
      {100, false, "the copy itself sits on the outer terminal"},
      {600, false, "an ancestor that is gone"},
      {700, false, "a table that loops"},
      {800, false, "no controlling terminal"},
      {4242, false, "no such process"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(caller_on_terminal(c.caller, OURS, PROCESSES), c.ours) << c.what;
  EXPECT_TRUE(caller_on_terminal(212, NESTED, PROCESSES)) << "the I=59 copy's own view";
  EXPECT_FALSE(caller_on_terminal(102, NESTED, PROCESSES)) << "an outer terminal is not nested";
}

// A child made session leader of a fresh pseudo-terminal, as COMMAND is.
class ChildOnPty {
 public:
  // A failed step leaves pid_ at -1, which the tests catch with ASSERT_GT before they use the
  // child.
  ChildOnPty() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    // setsid must come first, since only a session leader without a terminal can take one. The
    // byte is written after both calls, so the parent never looks at a child that is still on its
    // old terminal.
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      (void)!::write(ready[1], "r", 1);
      ::pause();
      ::_exit(0);
    }
    // The parent closes its own write end before reading, so a child that dies early gives end of
    // file instead of a read that blocks for ever.
    char byte;
    ::close(ready[1]);
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
  }
  ~ChildOnPty() {
    // The guard matters: kill with -1 would signal every process this user may signal. The child
    // sleeps in pause, so it has to be killed before waitpid can reap it.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  // st_rdev is the number of the terminal itself; st_dev would be that of the file system holding
  // its node.
  dev_t device() const {
    struct stat info {};
    return ::fstat(slave_, &info) == 0 ? info.st_rdev : 0;
  }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
};

TEST(CallerTerminal, ProcShowsAProcessOnItsPseudoTerminal) {
  if (!SystemProcessTable::available()) GTEST_SKIP() << "no process table here";
  testing::TempDir runtime;
  SystemProcessTable table(runtime.path());
  ChildOnPty child, other;
  ASSERT_GT(child.pid(), 0);
  ASSERT_GT(other.pid(), 0);
  EXPECT_EQ(pty_slave_device(child.master()), child.device());
  std::optional<ProcessEntry> entry = table.entry(child.pid());
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->parent, ::getpid());
  EXPECT_EQ(entry->terminal, child.device());

  EXPECT_TRUE(caller_on_terminal(child.pid(), child.device(), table));
  // The child is a fork of this program and so counts as a copy itself, which must not be enough
  // to place it on an unrelated terminal.
  EXPECT_FALSE(caller_on_terminal(child.pid(), other.device(), table))
      << "a terminal beside this one is not nested in it";
  // The same two answers are expected from the ready-made check, which is bound to a device and a
  // runtime directory and takes just the pid.
  EXPECT_TRUE(callers_on_terminal(child.device(), runtime.path())(child.pid()));
  EXPECT_FALSE(callers_on_terminal(other.device(), runtime.path())(child.pid()));
}

TEST(CallerTerminal, AVelmoCopyIsTheSameProgramOrOwnsAKitSocket) {
  if (!SystemProcessTable::available()) GTEST_SKIP() << "no process table here";
  testing::TempDir runtime;
  SystemProcessTable table(runtime.path());
  ChildOnPty child;
  ASSERT_GT(child.pid(), 0);
  EXPECT_TRUE(table.is_velmo_copy(::getpid())) << "runs this very executable";
  EXPECT_TRUE(table.is_velmo_copy(child.pid())) << "a fork runs it too";

  // Until exec the child still runs this executable and would count as a copy, hence the wait
  // below, which gives up after 500 rounds of 10 ms, about five seconds.
  pid_t shell = ::fork();
  if (shell == 0) {
    ::execl("/bin/sh", "sh", "-c", "sleep 30", nullptr);
    ::_exit(127);
  }
  // exec has happened once /proc shows the new program
  for (int i = 0; i < 500 && table.is_velmo_copy(shell); ++i) ::usleep(10000);
  EXPECT_FALSE(table.is_velmo_copy(shell));
  std::string socket_path = runtime / ("kit-" + std::to_string(shell) + ".sock");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the size leaves the final zero of the cleared address in place.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  // bind alone creates the socket file, with no listen after it. The test process binds it, so
  // what links it to the shell is the pid in its name.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(table.is_velmo_copy(shell)) << "its kit socket names it";
  ::close(fd);
  ::kill(shell, SIGKILL);
  ::waitpid(shell, nullptr, 0);
}

}  // namespace
}  // namespace velmo
