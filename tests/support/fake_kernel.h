// A resident kernel that only records what the editor asked of it, in order.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "editor/popup.h"

namespace velmo::testing {

class FakeKernel final : public Kernel {
 public:
  std::vector<std::string> calls;

  void resume_interrupted() override { calls.push_back("resume_interrupted"); }
  void resume_with_hotkey() override { calls.push_back("resume_with_hotkey"); }
  void install_error_handler() override { calls.push_back("install_error_handler"); }
  void remove_error_handler() override { calls.push_back("remove_error_handler"); }

  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

}  // namespace velmo::testing
