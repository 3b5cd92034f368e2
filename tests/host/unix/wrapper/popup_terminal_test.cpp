// The pop-up's keys over the resident copy's one wait: how often it wakes the
// pump, and for how long it asks to sleep, while the list waits for a key.
#include "host/unix/wrapper/popup_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/unix/unique_fd.h"
#include "support/memory_console.h"

namespace velmo {
namespace {

// A pump that sleeps for nothing: it notes the wait asked for and, at the
// call the test names, lets the terminal's bytes arrive.
class CountingPump final : public EventPump {
 public:
  CountingPump(TerminalInput& input, int arrive_at, std::string bytes)
      : input_(input), arrive_at_(arrive_at), bytes_(std::move(bytes)) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_end_.reset(fds[0]);
    write_end_.reset(fds[1]);
  }
  std::vector<int> waits;  // the timeout of each pump, in order
  bool gone = false;

  void pump(int timeout_ms) override {
    waits.push_back(timeout_ms);
    if (static_cast<int>(waits.size()) != arrive_at_) return;
    EXPECT_EQ(::write(write_end_.get(), bytes_.data(), bytes_.size()),
              static_cast<ssize_t>(bytes_.size()));
    EXPECT_TRUE(input_.read(read_end_.get()));
  }
  bool ending() const override { return gone; }

 private:
  TerminalInput& input_;
  int arrive_at_;
  std::string bytes_;
  UniqueFd read_end_, write_end_;
};

struct PopupRig {
  PopupRig(int arrive_at, std::string bytes)
      : pump(input, arrive_at, std::move(bytes)),
        relay(UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)), -1,
              sink.get(), TerminalSize{25, 80}),
        terminal(input, relay, pump, TerminalSize{25, 80}) {}
  TerminalInput input{0x7F};
  UniqueFd sink{::open("/dev/null", O_WRONLY | O_CLOEXEC)};
  CountingPump pump;
  ProgramRelay relay;
  PopupTerminal terminal;
};

TEST(PopupTerminalKeys, AWaitForAKeySleepsInThePumpUntilItComes) {
  const struct {
    const char* name;
    int arrive_at;        // the pump call at which the key's bytes arrive
    const char* bytes;
    int within_ms;        // -1: peek_key, which never waits
    std::size_t pumps;    // after the first, the pump returns at once: the lone Esc's wait
                          // then pumps until its 10 ms have passed
    bool exactly;
    int longest_wait_at_least, longest_wait_at_most;
    KeyStroke peeked;
  } cases[] = {
      {"key on the first wake-up", 1, "q", 5000, 1, true, 4000, 5000, testing::ascii_key('q')},
      // A lone Esc is waited for only as long as its sequence could still come.
      {"lone Esc", 1, "\x1b", 5000, 2, false, 4000, 5000, testing::ESC_KEY},
      {"a look does not wait", 2, "q", -1, 1, true, 0, 0, KeyStroke{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopupRig rig(c.arrive_at, c.bytes);
    KeyStroke key = c.within_ms < 0 ? rig.terminal.peek_key()
                                    : rig.terminal.peek_key_within(c.within_ms);
    EXPECT_EQ(key, c.peeked);
    if (c.exactly) {
      ASSERT_EQ(rig.pump.waits.size(), c.pumps);
    }
    ASSERT_GE(rig.pump.waits.size(), c.pumps);
    EXPECT_GE(rig.pump.waits.front(), c.longest_wait_at_least);
    EXPECT_LE(rig.pump.waits.front(), c.longest_wait_at_most);
    for (std::size_t k = 1; k < rig.pump.waits.size(); ++k)
      EXPECT_LE(rig.pump.waits[k], ESCAPE_TIMEOUT_MS);  // Esc's own short wait
    // The key is still there for the key loop to take.
    if (c.peeked.scan != 0) {
      EXPECT_EQ(rig.terminal.next_key(), c.peeked);
    }
  }
}

TEST(PopupTerminalKeys, AWaitEndsAtItsDeadlineWithNoKey) {
  PopupRig rig(0, "");  // nothing ever arrives
  EXPECT_EQ(rig.terminal.peek_key_within(30), KeyStroke{});
  ASSERT_FALSE(rig.pump.waits.empty());
  for (int wait : rig.pump.waits) EXPECT_LE(wait, 30);
}

TEST(PopupTerminalKeys, AWaitEndsWhenVelmoMustEnd) {
  PopupRig rig(0, "");
  rig.pump.gone = true;
  EXPECT_THROW(rig.terminal.peek_key_within(5000), TerminalGone);
  EXPECT_TRUE(rig.pump.waits.empty());
}

}  // namespace
}  // namespace velmo
