// The listening socket when the process has no descriptor left for a caller:
// accept4 then fails with EMFILE while the caller stays in the backlog, so the
// socket stays readable; the listener must rest rather than wake the poll again
// at once, and take the caller once a descriptor is free.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <vector>
#include <cstring>
#include <thread>

#include "host/unix/kit/kit_listener.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Callers from another process, so that their descriptors are not ours.
class WaitingCallers {
 public:
  WaitingCallers(const std::string& path, int count) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release_[1]);
      for (int k = 0; k < count; ++k) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(1);
      }
      [[maybe_unused]] auto sent = ::write(ready[1], "r", 1);
      char byte;
      [[maybe_unused]] auto got = ::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char byte = 0;
    connected_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~WaitingCallers() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool connected() const { return connected_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool connected_ = false;
};

// The soft limit on descriptors lowered so that no new one can be had, for as
// long as it lives: the gaps below the highest open descriptor are filled
// first, so that any descriptor closed meanwhile is one that can be had again.
class NoDescriptorLeft {
 public:
  NoDescriptorLeft() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (int fd = 0; fd < 1024; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) highest = fd;
    int next = ::dup(0);
    while (next >= 0 && next < highest) {
      fillers_.push_back(next);
      next = ::dup(0);
    }
    ::close(next);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(next);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoDescriptorLeft() {
    ::setrlimit(RLIMIT_NOFILE, &saved_);
    for (int fd : fillers_) ::close(fd);
  }

 private:
  rlimit saved_{};
  std::vector<int> fillers_;
};

int open_connections(const KitListener& listener) {
  std::array<pollfd, KIT_MAX_CONNECTIONS> slots{};
  listener.fill_poll(slots);
  int open = 0;
  for (const pollfd& slot : slots) open += slot.fd >= 0 ? 1 : 0;
  return open;
}

TEST(KitListenerLimits, WithNoDescriptorLeftTheSocketRestsAndTakesTheCallerLater) {
  testing::TempDir dir;
  KitListener listener(dir / "kit.sock", 20, "VELMO");
  ASSERT_TRUE(listener.listening()) << listener.error();
  WaitingCallers callers(dir / "kit.sock", 3);
  ASSERT_TRUE(callers.connected());
  std::array<pollfd, KIT_MAX_CONNECTIONS> slots{};
  {
    NoDescriptorLeft limit;
    listener.fill_poll(slots);
    listener.serve(POLLIN, slots);
    EXPECT_EQ(listener.accept_fd(), -1) << "the poll would wake at once, again and again";
    EXPECT_GT(listener.timeout_ms(), 0);
    EXPECT_LE(listener.timeout_ms(), 100);
  }
  EXPECT_EQ(open_connections(listener), 0);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (listener.accept_fd() < 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_GE(listener.accept_fd(), 0);
  listener.fill_poll(slots);
  listener.serve(POLLIN, slots);
  EXPECT_EQ(open_connections(listener), 3);
}

// With connections open, the oldest makes room for the newest caller.
TEST(KitListenerLimits, WithConnectionsOpenTheOldestGivesWayToTheNewCaller) {
  testing::TempDir dir;
  KitListener listener(dir / "kit.sock", 20, "VELMO");
  ASSERT_TRUE(listener.listening()) << listener.error();
  WaitingCallers first(dir / "kit.sock", 2);
  ASSERT_TRUE(first.connected());
  std::array<pollfd, KIT_MAX_CONNECTIONS> slots{};
  listener.fill_poll(slots);
  listener.serve(POLLIN, slots);
  ASSERT_EQ(open_connections(listener), 2);
  WaitingCallers second(dir / "kit.sock", 1);
  ASSERT_TRUE(second.connected());
  {
    NoDescriptorLeft limit;
    listener.fill_poll(slots);
    listener.serve(POLLIN, slots);
  }
  EXPECT_EQ(open_connections(listener), 2);
  EXPECT_GE(listener.accept_fd(), 0) << "it rested though a connection could make room";
}

}  // namespace
}  // namespace velmo
