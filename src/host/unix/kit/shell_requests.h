// A resident copy's side of velmo --add and --list: the requests turned into the
// editor's own addition and task lines, and their answers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "editor/velmo_state.h"
#include "host/unix/kit/kit_listener.h"

namespace velmo {

class ListRequests final : public KitShellRequests {
 public:
  // popup_open tells whether the list is popped up: then it is the user's alone.
  ListRequests(VelmoState& state, Clock& clock, std::function<bool()> popup_open)
      : state_(state), clock_(clock), popup_open_(std::move(popup_open)) {}

  std::string add_task(std::string_view utf8_text) override;
  std::string list_tasks() override;

 private:
  VelmoState& state_;
  Clock& clock_;
  std::function<bool()> popup_open_;
};

}  // namespace velmo
