// The terminal's input through a real pipe: what goes to COMMAND, what opens
// the pop-up, what the pop-up reads, and the wait for a sequence cut short.
#include "host/unix/wrapper/terminal_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "host/unix/unique_fd.h"
#include "support/memory_console.h"

namespace velmo {
namespace {

using testing::ESC_KEY;

constexpr std::uint8_t ALT_T = 0x14;

class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    read_end_.reset(fds[0]);
    write_end_.reset(fds[1]);
  }

  // One read's worth, as the terminal would deliver it.
  void feed(std::string_view bytes) {
    ASSERT_EQ(::write(write_end_.get(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    ASSERT_TRUE(input_.read(read_end_.get()));
  }

  // What the relay hands COMMAND now, and whether it stopped at the hotkey.
  std::string relayed(bool* hotkey = nullptr) {
    std::string to_command;
    bool stopped = input_.relay_until_hotkey(ALT_T, to_command);
    if (hotkey != nullptr) *hotkey = stopped;
    return to_command;
  }

  void wait_out_the_escape_timeout() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (input_.timeout_ms() != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  UniqueFd read_end_;
  UniqueFd write_end_;
  TerminalInput input_{0x7F};
};

TEST_F(TerminalInputTest, TheRelayStopsAtTheHotkeyAndThePopUpReadsWhatFollows) {
  feed("ls\x1btx");
  bool hotkey = false;
  EXPECT_EQ(relayed(&hotkey), "ls");
  EXPECT_TRUE(hotkey);
  input_.popup_started();
  KeyStroke key{};
  ASSERT_TRUE(input_.popup_key(key, true));
  EXPECT_EQ(key.ascii, 'x');
  EXPECT_FALSE(input_.popup_key(key, true));
  input_.popup_ended();
  EXPECT_EQ(relayed(&hotkey), "");
  EXPECT_FALSE(hotkey);
}

// A focus report is no key: COMMAND gets it byte for byte, the pop-up skips it.
TEST_F(TerminalInputTest, WhatIsNoKeyGoesToCommandAndPastThePopUp) {
  feed("\x1b[Ia");
  EXPECT_EQ(relayed(), "\x1b[Ia");
  feed("\x1b[Ia");
  KeyStroke key{};
  ASSERT_TRUE(input_.popup_key(key, true));
  EXPECT_EQ(key.ascii, 'a');
}

// A lone ESC is held for the escape timeout, by the relay and by the pop-up
// alike, then taken as Esc; the rest of a sequence arriving within it joins it.
TEST_F(TerminalInputTest, ALoneEscWaitsTheEscapeTimeoutThenIsEsc) {
  for (bool popup : {false, true}) {
    SCOPED_TRACE(popup ? "pop-up" : "relay");
    feed("\x1b");
    KeyStroke key{};
    if (popup)
      EXPECT_FALSE(input_.popup_key(key, true));
    else
      EXPECT_EQ(relayed(), "");
    const int timeout = input_.timeout_ms();
    EXPECT_GE(timeout, 0);
    EXPECT_LE(timeout, ESCAPE_TIMEOUT_MS);
    wait_out_the_escape_timeout();
    if (popup) {
      ASSERT_TRUE(input_.popup_key(key, true));
      EXPECT_EQ(key, ESC_KEY);
    } else {
      EXPECT_EQ(relayed(), "\x1b");
    }
    EXPECT_EQ(input_.timeout_ms(), -1);
  }
}

TEST_F(TerminalInputTest, TheRestOfTheHotkeyInALaterReadIsStillTheHotkey) {
  feed("\x1b");
  bool hotkey = true;
  EXPECT_EQ(relayed(&hotkey), "");
  EXPECT_FALSE(hotkey);
  feed("t");
  EXPECT_EQ(relayed(&hotkey), "");
  EXPECT_TRUE(hotkey);
  EXPECT_EQ(input_.timeout_ms(), -1);
}

// A key the pop-up only peeked at stays in the input: after the pop-up it is
// COMMAND's, and the next pop-up reads its own keys, not that one again.
TEST_F(TerminalInputTest, APeekedKeyStaysForTheRelayAndIsForgottenByTheNextPopUp) {
  input_.popup_started();
  feed("a");
  KeyStroke key{};
  ASSERT_TRUE(input_.popup_key(key, false));
  ASSERT_TRUE(input_.popup_key(key, false));
  EXPECT_EQ(key.ascii, 'a');
  input_.popup_ended();
  EXPECT_EQ(relayed(), "a");

  feed("b");
  input_.popup_started();
  ASSERT_TRUE(input_.popup_key(key, true));
  EXPECT_EQ(key.ascii, 'b');
}

TEST_F(TerminalInputTest, ReadTellsWhenTheTerminalHasClosed) {
  write_end_.reset();
  EXPECT_FALSE(input_.read(read_end_.get()));
}

}  // namespace
}  // namespace velmo
