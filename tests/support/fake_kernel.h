// A resident kernel that only records what the editor asked of it, in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "editor/popup.h"

namespace velmo::testing {

class FakeKernel final : public Kernel {
 public:
  // Given the pop-up's screen, each save notes what it found there.
  explicit FakeKernel(const Screen* screen = nullptr) : screen_(screen) {}

  std::vector<std::string> calls;

  // The interrupted screen's saves, kept apart from the calls: the top-left cell
  // each found on the screen, and how many calls had come before it.
  struct Save {
    Cell corner;
    std::size_t after_calls = 0;
  };
  std::vector<Save> saves;

  void save_interrupted() override {
    saves.push_back({screen_ != nullptr ? screen_->at(0, 0) : Cell{}, calls.size()});
  }
  void resume_interrupted() override { calls.push_back("resume_interrupted"); }
  void resume_with_hotkey() override { calls.push_back("resume_with_hotkey"); }

  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

 private:
  const Screen* screen_;
};

}  // namespace velmo::testing
