/*
 * Runs listeners on Unix sockets and asks them, through query_installed, whether a copy with a
 * given hotkey and name is resident. The fixture supplies a fresh directory for the sockets, and
 * Server answers on its own thread because the query waits for the reply on the test's thread. A
 * chain is a colon-separated list of socket paths, which extend_kit_chain lengthens at the front.
 * Two tests open sockets by hand to play a silent peer and a caller that sends junk.
 */
#include "resident/kit_protocol.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace velmo {
namespace {

class KitProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place. The path stays short so that a
    // socket name added to it fits into sun_path.
    char pattern[] = "/tmp/velmo-kit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Serves queries on a thread until stopped, as a resident copy's relay would.
class Server {
 public:
  Server(const std::string& path, std::uint8_t hotkey) : listener_(path, hotkey, "ZefVELMO") {
    // Started in the body, when the listener and the stop flag already exist. The 20 ms limit on
    // poll lets the loop notice stop_ even if nobody connects.
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd waiting{listener_.fd(), POLLIN, 0};
        if (::poll(&waiting, 1, 20) > 0) listener_.answer_one();
      }
    });
  }
  // The join comes before the members are destroyed, so the thread can't use a listener that is
  // gone.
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
  // The matching copy is last on the chain, so a "no" from the second socket and a dead path
  // before it must not end the search.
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

TEST_F(KitProtocolTest, APeerThatNeverAnswersDoesNotCountAndDoesNotHang) {
  std::string path = dir_ + "/mute.sock";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections to a listening socket without an accept, so the query
  // connects and then has to give up waiting by itself.
  ASSERT_EQ(::listen(fd, 4), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(query_installed(0x14, "ZefVELMO", path.c_str()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ::close(fd);
}

TEST_F(KitProtocolTest, AWrongOrOverlongRequestGetsNoYes) {
  Server server(dir_ + "/s.sock", 0x14);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, server.listener().path().c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string junk(4096, 'x');
  (void)!::write(fd, junk.data(), junk.size());
  char answer[32] = {};
  pollfd waiting{fd, POLLIN, 0};
  ASSERT_GT(::poll(&waiting, 1, 5000), 0);
  ssize_t n = ::read(fd, answer, sizeof answer - 1);
  // A failed read gives -1, which becomes an empty string and fails the comparison.
  EXPECT_EQ(std::string(answer, n > 0 ? n : 0), KIT_ANSWER_OTHER);
  ::close(fd);
}

}  // namespace
}  // namespace velmo
