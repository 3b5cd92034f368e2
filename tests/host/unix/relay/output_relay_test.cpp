#include "host/unix/relay/output_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace velmo {
namespace {

// COMMAND's side and the terminal as pipes: what goes into `command` must come
// out of `terminal`, in order, unless the pop-up keeps it.
class OutputRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    from_command_.reset(fds[0]);
    command_.reset(fds[1]);
    ASSERT_EQ(::pipe2(fds, 0), 0);
    terminal_.reset(fds[0]);
    to_terminal_.reset(fds[1]);
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    wake_read_.reset(fds[0]);
    wake_write_.reset(fds[1]);
    relay_ = std::make_unique<OutputRelay>(from_command_.get(), to_terminal_.get(),
                                           wake_write_.get(), screen_);
    relay_->start();
    reader_ = std::thread([this] {
      char buffer[65536];
      ssize_t count;
      while ((count = ::read(terminal_.get(), buffer, sizeof buffer)) > 0) {
        std::lock_guard lock(received_mutex_);
        received_.append(buffer, static_cast<std::size_t>(count));
      }
    });
  }

  void write_command(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t count = ::write(command_.get(), bytes.data() + sent, bytes.size() - sent);
      if (count > 0) {
        sent += static_cast<std::size_t>(count);
      } else {
        pollfd writable{command_.get(), POLLOUT, 0};
        ::poll(&writable, 1, 1000);
      }
    }
  }

  bool wait_received(const std::string& expected) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(received_mutex_);
        if (received_ == expected) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // COMMAND ends; everything sent reaches the terminal; the terminal side closes.
  std::string finish() {
    command_.reset();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!relay_->master_closed() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(relay_->master_closed());
    relay_->stop();
    to_terminal_.reset();
    reader_.join();
    return received_;
  }

  ProgramScreen screen_{25, 80};
  UniqueFd from_command_, command_, terminal_, to_terminal_, wake_read_, wake_write_;
  std::unique_ptr<OutputRelay> relay_;
  std::thread reader_;
  std::mutex received_mutex_;
  std::string received_;
};

std::string numbered_lines(int first, int count) {
  std::string text;
  for (int k = first; k < first + count; ++k) text += "line " + std::to_string(k) + "\r\n";
  return text;
}

TEST_F(OutputRelayTest, EveryByteArrivesInOrder) {
  std::string sent = numbered_lines(0, 100000) + "\x1b[?1049h\x1b[Hfull screen";
  write_command(sent);
  EXPECT_EQ(finish(), sent);
  EXPECT_TRUE(screen_.modes().alternate_screen);  // and went through the tracker
}

// The screen is emulated after the bytes are written, on a thread of its
// own; whoever holds it finds it at the end of what reached the terminal.
TEST_F(OutputRelayTest, ExclusiveFindsTheScreenAtTheEndOfWhatWasSent) {
  std::string sent = "\x1b[?1049h";
  write_command(sent);
  for (int screen = 0; screen < 10; ++screen) {
    std::string paint;
    for (int row = 1; row <= 25; ++row)
      paint += "\x1b[" + std::to_string(row) + "H\x1b[3" + std::to_string(row % 8) + "mscreen " +
               std::to_string(screen) + " row " + std::to_string(row) + "\x1b[K";
    for (int repeat = 0; repeat <= screen * 30; ++repeat) write_command(paint), sent += paint;
    ASSERT_TRUE(wait_received(sent));
    const std::string last_row = "screen " + std::to_string(screen) + " row 25 ";
    relay_->exclusive([&] {
      EXPECT_EQ(screen_.alternate_row_text(24).substr(0, last_row.size() + 1), last_row + " ")
          << "after " << sent.size() << " bytes";
    });
  }
  EXPECT_EQ(finish(), sent);
}

// A caller of exclusive() holds new output back until its turn, so that a
// flood that the screen is behind with cannot keep it waiting to the end.
TEST_F(OutputRelayTest, ExclusiveGetsItsTurnDuringAFlood) {
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    std::string screens = "\x1b[?1049h";
    for (int row = 0; row < 25 * 40; ++row) screens += "\x1b[38;5;" + std::to_string(row % 256) + "mcolours\r\n";
    while (flooding) write_command(screens);
  });
  // On a busy machine the flood may take a while to reach the screen at all;
  // only once it has does each turn say anything.
  bool alternate = false;
  const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!alternate && std::chrono::steady_clock::now() < begun) {
    relay_->exclusive([&] { alternate = screen_.modes().alternate_screen; });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(alternate);
  for (int turn = 0; turn < 5; ++turn) {
    const auto start = std::chrono::steady_clock::now();
    alternate = false;
    relay_->exclusive([&] { alternate = screen_.modes().alternate_screen; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(alternate);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  flooding = false;
  flood.join();
  finish();
}

TEST_F(OutputRelayTest, OutputWhileKeptWaitsForTheEndOfThePopup) {
  write_command("before\r\n");
  ASSERT_TRUE(wait_received("before\r\n"));
  relay_->exclusive([&] { relay_->keep_output(); });
  write_command("during\r\n");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string kept;
  bool cut = true;
  while (kept.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    relay_->exclusive([&] {
      relay_->resume_output([&](std::string_view bytes, bool was_cut) { kept = bytes, cut = was_cut; });
      if (kept.empty()) relay_->keep_output();
    });
  }
  EXPECT_EQ(kept, "during\r\n");
  EXPECT_FALSE(cut);
  write_command("after\r\n");
  EXPECT_EQ(finish(), "before\r\nafter\r\n");
}

TEST_F(OutputRelayTest, AFloodWhileKeptStaysBoundedAndKeepsItsEnd) {
  relay_->exclusive([&] { relay_->keep_output(); });
  const std::string flood = numbered_lines(0, 400000);  // several MiB
  write_command(flood);
  bool cut = false;
  std::string kept;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    relay_->exclusive([&] {
      relay_->resume_output([&](std::string_view bytes, bool was_cut) { kept = bytes, cut = was_cut; });
      if (kept.size() < 1024 * 1024 || flood.compare(flood.size() - kept.size(), kept.size(), kept) != 0) {
        relay_->keep_output();  // not all read yet: look again
      }
    });
  } while (!cut && std::chrono::steady_clock::now() < deadline);
  EXPECT_TRUE(cut);
  EXPECT_EQ(kept.size(), OutputRelay::KEEP_LIMIT);  // the bound, all of it in use
  EXPECT_EQ(flood.compare(flood.size() - kept.size(), kept.size(), kept), 0)
      << "what is kept is the end of what was written";
  finish();
}

}  // namespace
}  // namespace velmo
