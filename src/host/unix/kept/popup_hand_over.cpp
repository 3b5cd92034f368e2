#include "host/unix/kept/popup_hand_over.h"

#include "commands/commands.h"
#include "commands/get_save.h"
#include "editor/key_loop.h"
#include "editor/leaving.h"

namespace velmo {

namespace {

constexpr KeyStroke ESCAPE_KEY{0x1B, 0x01};
constexpr KeyStroke NO_KEY{'n', 0x31};

}  // namespace

HandOverKeys::HandOverKeys(KeySource& keys) : keys_(keys), hooks_(editor_hooks()) {
  hooks_.key_handler = &HandOverKeys::watched_handler;
}

// Esc leaves a prompt, the help and a listing; a question that only takes Y
// or N is answered N, which in every question of the list keeps what is.
KeyStroke HandOverKeys::next_key() {
  KeyStroke key;
  waiting_ = true;
  try {
    key = keys_.next_key();
  } catch (const HandOverStepOut&) {
    key = steps_out_++ % 2 == 0 ? ESCAPE_KEY : NO_KEY;
  } catch (...) {
    waiting_ = false;
    throw;
  }
  waiting_ = false;
  at_top_ = false;
  return key;
}

bool HandOverKeys::may_step_out() const {
  const bool answering_no = steps_out_ % 2 == 1;
  const bool before_a_load = command_code_ == KEY_F9 || command_code_ == KEY_SHIFT_F9;
  return steps_out_ < MAX_STEPS_OUT && !(answering_no && before_a_load);
}

void HandOverKeys::begin_hand_over(int list_modified) {
  handing_over_ = true;
  modified_before_ = list_modified;
}

// The pop-up's keys are this object whenever its hooks are these.
KeyHandler HandOverKeys::watched_handler(const Popup& p, bool has_ascii, std::uint8_t code) {
  auto& self = static_cast<HandOverKeys&>(p.keys);
  self.command_code_ = code;
  self.handler_ = editor_hooks().key_handler(p, has_ascii, code);
  return &HandOverKeys::run_watched;
}

void HandOverKeys::run_watched(Popup& p) {
  auto& self = static_cast<HandOverKeys&>(p.keys);
  const KeyHandler handler = self.handler_;
  handler(p);
  // What follows in the loop is the refresh, which reads no key.
  self.at_top_ = !p.ended;
}

void HandOverKeys::run(Popup& p) {
  start_popup(p);
  at_top_ = !p.ended;
  try {
    run_key_loop(p);
  } catch (const HandOverDue&) {
    at_top_ = false;
    // Marking or prioritizing ends as Esc ends it; then the list is left as
    // Esc leaves it, only without asking to save, and not passing the hotkey on.
    if (p.v.editor.editor_mode != EDITING) leave_list(p);
    p.v.editor.last_key = ESCAPE_KEY.ascii;
    leave_popup(p);
    p.v.editor.list_modified = modified_before_;
  }
}

}  // namespace velmo
