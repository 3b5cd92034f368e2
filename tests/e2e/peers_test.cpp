// velmo and the processes that ask it whether it is installed: peers that
// stall, clients that trickle, and callers on another terminal.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "support/bad_peers.h"
#include "velmo_session.h"

namespace velmo::testing {
namespace {

TEST(Peers, StalledPeersOnTheChainDelayTheBannerLessThanASecond) {
  VelmoSession session;
  BadPeers bad(session.dir().path());
  ASSERT_TRUE(bad.ready());
  PtyOptions options = session.options({"--", "sh", "-c", "echo STARTED; sleep 30"});
  std::erase(options.unset, "VELMO_KIT");
  options.environment.emplace_back("VELMO_KIT", bad.chain());
  PtyHarness h(options);
  ASSERT_TRUE(h.wait_for_text(BANNER_TOP)) << h.screen_dump();
  auto asked = Clock::now();
  ASSERT_TRUE(h.wait_for_text(BANNER_ALT_T)) << h.screen_dump();
  EXPECT_LT(Clock::now() - asked, 1s);
  EXPECT_TRUE(h.wait_for_text("STARTED")) << h.screen_dump();
}

// Clients that send a byte of their request now and then, for ever; each one
// the copy drops comes back.
class Tricklers {
 public:
  Tricklers(std::string path, int count) : path_(std::move(path)), fds_(count, -1) {
    thread_ = std::thread([this] {
      while (!stop_) {
        for (int& fd : fds_) {
          if (fd < 0) fd = connect_unix(path_);
          if (fd >= 0 && ::send(fd, "N", 1, MSG_NOSIGNAL) != 1) {
            ::close(fd);
            fd = -1;
          }
        }
        std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Tricklers() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }

 private:
  std::string path_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Peers, TricklingClientsNeverDelayTheKeys) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  const int row = h->cursor().row;
  std::string socket = kit_socket(session);
  ASSERT_FALSE(socket.empty());
  Tricklers tricklers(socket, 3);
  std::this_thread::sleep_for(100ms);  // they are connected and trickling

  // Past the copy's deadline for a request, so that dropped ones come back too.
  std::string typed;
  for (char key : std::string("abcdefghijklmnop")) {
    typed += key;
    auto sent = Clock::now();
    h->send(std::string(1, key));
    bool echoed = h->wait_for([&](const PtyHarness& p) { return p.row_text(row) == "$ " + typed; },
                              2s);
    ASSERT_TRUE(echoed) << h->screen_dump();
    EXPECT_LT(Clock::now() - sent, 300ms) << "key " << key;
    std::this_thread::sleep_for(100ms);
  }
}

bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// A tmux server of its own, under the session's directory, ended with the test.
class TmuxServer {
 public:
  explicit TmuxServer(const VelmoSession& session) : directory_(session.dir().path()) {}
  ~TmuxServer() {
    std::string kill = "TMUX_TMPDIR='" + directory_ + "' tmux -L " + NAME + " kill-server >/dev/null 2>&1";
    (void)!std::system(kill.c_str());
  }
  // The shell line that starts it from inside velmo's shell, running `command`.
  std::string start_line(const std::string& command) const {
    return "TMUX_TMPDIR=\"$HOME\" tmux -u -L " + std::string(NAME) + " -f /dev/null new-session \"" +
           command + "\"\r";
  }

 private:
  static constexpr char NAME[] = "velmo-e2e";
  std::string directory_;
};

// A tmux server started from inside velmo has left velmo's terminal (and took
// VELMO_KIT along): velmo in a tmux pane installs there.
TEST(Peers, VelmoInATmuxStartedInsideVelmoInstallsThere) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  TmuxServer tmux(session);
  h->send(tmux.start_line("$VELMO -- sh -c 'echo INNER-\\$((1+1)); sleep 30'; sleep 30"));
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.screen_contains("INNER-2") || p.screen_contains(BANNER_INSTALLED);
  })) << h->screen_dump();
  EXPECT_FALSE(h->screen_contains(BANNER_INSTALLED)) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains(BANNER_ALT_T)) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("INNER-2")) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
