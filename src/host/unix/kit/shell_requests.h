// A resident copy's side of velmo --add and --list: the requests turned into the
// editor's own addition and task lines, and their answers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "editor/velmo_state.h"
#include "host/unix/kept/shared_list.h"
#include "host/unix/kit/kit_listener.h"

namespace velmo {

class ListRequests final : public KitShellRequests {
 public:
  // popup_open tells whether the list is popped up here: then it is the user's
  // alone. hand_over asks this copy's pop-up to close for a hotkey elsewhere
  // and tells whether it will. `shared` (null for a list of this copy's own)
  // is where the list is taken from and put back to.
  ListRequests(VelmoState& state, Clock& clock, SharedList* shared,
               std::function<bool()> popup_open, std::function<bool()> hand_over = {})
      : state_(state),
        clock_(clock),
        shared_(shared),
        popup_open_(std::move(popup_open)),
        hand_over_(std::move(hand_over)) {}

  std::string add_task(std::string_view utf8_text) override;
  std::string list_tasks() override;
  std::string hand_over_list() override;

 private:
  bool take();

  VelmoState& state_;
  Clock& clock_;
  SharedList* shared_;
  std::function<bool()> popup_open_;
  std::function<bool()> hand_over_;
};

}  // namespace velmo
