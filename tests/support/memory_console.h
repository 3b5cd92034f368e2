// In-memory stand-ins for the console's host side: scripted keys (also ones that
// photograph the screen each time one is asked for) and a fixed clock.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace velmo::testing {

// Keys handed out in order. Running out is a test error, not a hang.
class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyStroke> keys) : keys_(keys) {}
  void push(KeyStroke key) { keys_.push_back(key); }
  void push_text(const char* text);
  std::size_t remaining() const { return keys_.size(); }
  void clear() { keys_.clear(); }

  KeyStroke next_key() override;
  KeyStroke peek_key() override {
    ++looks;
    return keys_.empty() ? KeyStroke{} : keys_.front();
  }
  // Waiting with nothing scripted would wait for ever.
  KeyStroke peek_key_within(int max_ms) override;

  int looks = 0;  // peek_key: looked without waiting
  int waits = 0;  // peek_key_within: waited for a key to arrive

 private:
  std::deque<KeyStroke> keys_;
};

// Scripted keys that keep the screen as it stood each time a key was asked
// for, so that a test sees what the user saw.
class PhotographingKeys final : public KeySource {
 public:
  explicit PhotographingKeys(Screen& screen) : screen_(screen) {}
  ScriptedKeys script;
  std::vector<Screen> seen;  // the screen as it stood when each key was asked for
  // Runs after each photograph, as if something drew while the editor waited.
  std::function<void(Screen&)> while_waiting;

  KeyStroke next_key() override {
    seen.push_back(screen_);
    if (while_waiting) while_waiting(screen_);
    return script.next_key();
  }
  KeyStroke peek_key() override { return script.peek_key(); }
  KeyStroke peek_key_within(int max_ms) override { return script.peek_key_within(max_ms); }

 private:
  Screen& screen_;
};

// Something for a window to cover: every cell different from its neighbours.
void fill_with_distinct_cells(Screen& screen);

class FixedClock final : public Clock {
 public:
  int year = 1986, month = 12, day = 21;
  int hour = 9, minute = 5, second = 0, hundredths = 0;
  void date(int& y, int& m, int& d) override { y = year, m = month, d = day; }
  void time(int& h, int& m, int& s, int& c) override { h = hour, m = minute, s = second, c = hundredths; }
};

// Keys as the BIOS would deliver them.
KeyStroke ascii_key(char c);             // with the key's scan code
KeyStroke extended_key(std::uint8_t scan);
inline constexpr KeyStroke ESC_KEY{0x1B, 0x01};
inline constexpr KeyStroke ENTER_KEY{0x0D, 0x1C};

}  // namespace velmo::testing
