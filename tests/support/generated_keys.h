// Keys made up as the code under test asks for them, so that a handler that
// waits for a key (an answer, a refused priority, the time) always finds one,
// and a key looked at without being taken is the one taken next.
#pragma once

#include <optional>
#include <random>

#include "console/keyboard.h"

namespace velmo::testing {

class GeneratedKeys : public KeySource {
 public:
  explicit GeneratedKeys(unsigned seed) : random_(seed) {}
  KeyStroke next_key() override {
    KeyStroke key = peek_key();
    waiting_.reset();
    return key;
  }
  KeyStroke peek_key() override {
    if (!waiting_) waiting_ = make_key();
    return *waiting_;
  }

 protected:
  virtual KeyStroke make_key() = 0;
  int random_between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_;
  std::optional<KeyStroke> waiting_;
};

}  // namespace velmo::testing
