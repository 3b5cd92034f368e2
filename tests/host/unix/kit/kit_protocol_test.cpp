#include "host/unix/kit/kit_protocol.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "host/unix/kit/kit_listener.h"
#include "support/bad_peers.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::BadPeers;
using testing::connect_unix;
using Clock = std::chrono::steady_clock;

class KitProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmo-kit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Serves queries on a thread until stopped, as a resident copy's pump would.
class Server {
 public:
  Server(const std::string& path, std::uint8_t hotkey,
         KitCallerCheck check = [](pid_t) { return true; })
      : listener_(path, hotkey, "ZefVELMO") {
    listener_.check_callers_with(std::move(check));
    thread_ = std::thread([this] {
      pollfd fds[1 + KIT_MAX_CONNECTIONS];
      while (!stop_) {
        fds[0] = {listener_.fd(), POLLIN, 0};
        KitPollSlots slots(fds + 1, KIT_MAX_CONNECTIONS);
        listener_.fill_poll(slots);
        if (::poll(fds, std::size(fds), 20) <= 0)
          for (pollfd& fd : fds) fd.revents = 0;
        listener_.serve(fds[0].revents, slots);
      }
    });
  }
  ~Server() {
    stop_ = true;
    thread_.join();
  }
  KitListener& listener() { return listener_; }

 private:
  KitListener listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct TimedAnswer {
  bool installed = false;
  Clock::duration took{};
};

// The query in a child process, so that one that hangs fails the test instead
// of stopping it; nothing when it had not returned after ten seconds.
std::optional<TimedAnswer> timed_query(std::uint8_t hotkey, const std::string& chain) {
  int result[2];
  if (::pipe(result) != 0) return std::nullopt;
  auto start = Clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    char answer = query_installed(hotkey, "ZefVELMO", chain.c_str()) ? 'Y' : 'N';
    (void)!::write(result[1], &answer, 1);
    ::_exit(0);
  }
  ::close(result[1]);
  pollfd done{result[0], POLLIN, 0};
  char answer = 0;
  bool answered = ::poll(&done, 1, 10000) > 0 && ::read(result[0], &answer, 1) == 1;
  auto took = Clock::now() - start;
  ::close(result[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (!answered) return std::nullopt;
  return TimedAnswer{answer == 'Y', took};
}

std::string read_reply(int fd) {
  char answer[64] = {};
  pollfd waiting{fd, POLLIN, 0};
  if (::poll(&waiting, 1, 5000) <= 0) return "(no reply)";
  ssize_t n = ::read(fd, answer, sizeof answer - 1);
  return std::string(answer, n > 0 ? n : 0);
}

TEST_F(KitProtocolTest, ACopyAnswersForItsOwnNameAndHotkeyOnly) {
  Server server(dir_ + "/a.sock", 0x14);
  ASSERT_TRUE(server.listener().listening()) << server.listener().error();
  std::string chain = server.listener().path();
  EXPECT_TRUE(query_installed(0x14, "ZefVELMO", chain.c_str()));
  EXPECT_FALSE(query_installed(59, "ZefVELMO", chain.c_str()));
  EXPECT_FALSE(query_installed(0x14, "OtherPGM", chain.c_str()));
}

TEST_F(KitProtocolTest, EveryLiveSocketOnTheChainIsAsked) {
  Server first(dir_ + "/first.sock", 0x14);
  Server second(dir_ + "/second.sock", 59);
  std::string chain = extend_kit_chain(second.listener().path(),
                                       (dir_ + "/dead.sock:" + first.listener().path()).c_str());
  EXPECT_EQ(chain, second.listener().path() + ":" + dir_ + "/dead.sock:" + first.listener().path());
  EXPECT_TRUE(query_installed(0x14, "ZefVELMO", chain.c_str()));
  EXPECT_TRUE(query_installed(59, "ZefVELMO", chain.c_str()));
  EXPECT_FALSE(query_installed(60, "ZefVELMO", chain.c_str()));
}

TEST_F(KitProtocolTest, NoChainOrADeadSocketMeansNotInstalled) {
  EXPECT_FALSE(query_installed(0x14, "ZefVELMO", nullptr));
  EXPECT_FALSE(query_installed(0x14, "ZefVELMO", ""));
  std::string dead = dir_ + "/dead.sock";
  { KitListener gone(dead, 0x14, "ZefVELMO"); }  // removed its socket when it ended
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_FALSE(query_installed(0x14, "ZefVELMO", dead.c_str()));
  EXPECT_FALSE(query_installed(0x14, "ZefVELMO", "/no/such/dir/x.sock::"));
}

// A full backlog, a socket nobody accepts on and a peer that trickles its
// answer: all asked at once, they cost one deadline together, and a live copy
// further down the chain is still heard.
TEST_F(KitProtocolTest, StalledPeersCostTheStartUpLessThanASecond) {
  BadPeers bad(dir_);
  ASSERT_TRUE(bad.ready());
  Server copy(dir_ + "/copy.sock", 0x14);
  const std::string chain = bad.chain() + ":" + copy.listener().path();
  struct Case {
    std::uint8_t hotkey;
    bool installed;
  };
  for (const Case& c : {Case{0x14, true}, Case{59, false}}) {
    SCOPED_TRACE(int(c.hotkey));
    std::optional<TimedAnswer> answer = timed_query(c.hotkey, chain);
    ASSERT_TRUE(answer.has_value()) << "query_installed hung";
    EXPECT_EQ(answer->installed, c.installed);
    EXPECT_LT(answer->took, 1s);
  }
}

TEST_F(KitProtocolTest, AWrongOrOverlongRequestGetsNoYes) {
  Server server(dir_ + "/s.sock", 0x14);
  for (std::string junk : {std::string(4096, 'x'), std::string("NAME 8 ZefVELMO 20 \n"),
                           "\n" + kit_name_query(0x14, "ZefVELMO")}) {
    int fd = connect_unix(server.listener().path());
    ASSERT_GE(fd, 0);
    (void)!::write(fd, junk.data(), junk.size());
    EXPECT_EQ(read_reply(fd), KIT_ANSWER_OTHER) << junk.substr(0, 40);
    ::close(fd);
  }
}

// Clients that never finish their request each hold a slot until their
// deadline; more of them than slots push the oldest out, and a real query is
// answered at once all the while.
TEST_F(KitProtocolTest, TricklingClientsNeitherDelayQueriesNorPileUp) {
  Server server(dir_ + "/s.sock", 0x14);
  std::vector<int> stalled;
  for (int i = 0; i < 2 * KIT_MAX_CONNECTIONS; ++i) {
    int fd = connect_unix(server.listener().path());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "NAME", 4), 4);
    stalled.push_back(fd);
    std::this_thread::sleep_for(2ms);  // each accepted in its turn: an order of age
  }
  auto start = Clock::now();
  EXPECT_TRUE(query_installed(0x14, "ZefVELMO", server.listener().path().c_str()));
  EXPECT_LT(Clock::now() - start, 300ms);

  // The first ones were dropped for newer ones; the rest go at their deadline.
  for (int fd : stalled) {
    char byte;
    pollfd waiting{fd, POLLIN, 0};
    ASSERT_GT(::poll(&waiting, 1, 5000), 0) << "a stalled client was kept for ever";
    EXPECT_EQ(::read(fd, &byte, 1), 0);
    ::close(fd);
  }
}

// Only a caller the check accepts is told; the check is asked about the
// process that connected.
TEST_F(KitProtocolTest, TheCallerCheckDecidesWhoIsToldInstalled) {
  for (bool accepted : {true, false}) {
    std::atomic<pid_t> asked{0};
    Server server(dir_ + "/c.sock", 0x14, [&](pid_t caller) {
      asked = caller;
      return accepted;
    });
    EXPECT_EQ(query_installed(0x14, "ZefVELMO", server.listener().path().c_str()), accepted);
    EXPECT_EQ(asked.load(), ::getpid());
  }
  KitListener unchecked(dir_ + "/u.sock", 0x14, "ZefVELMO");
  EXPECT_EQ(unchecked.answer(kit_name_query(0x14, "ZefVELMO"), ::getpid()), KIT_ANSWER_OTHER)
      << "a listener without a check must not answer for anyone";
}

}  // namespace
}  // namespace velmo
