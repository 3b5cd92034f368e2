// A pop-up that can let its list go to another terminal: a hotkey there closes
// it as Esc would, without the question, since nothing is lost (the list goes
// on in the other terminal). Waiting in the list itself, it closes at once;
// waiting in a step inside it (a prompt, a question, the help screen), the
// step is first left as the user would leave it, with Esc, or N to a question
// where N keeps the list as it is.
// A step that a device holds (the error box, a printout) is not left.
#pragma once

#include <cstdint>

#include "console/keyboard.h"
#include "editor/editor_hooks.h"
#include "editor/popup.h"

namespace velmo {

// Thrown by the host's wait through the key loop's read, once the pop-up has
// agreed to let the list go: only while it waits at the top of the key loop.
struct HandOverDue {};
// Thrown by the host's wait through this object's own read inside a step:
// the read answers the key that leaves the step.
struct HandOverStepOut {};

// The pop-up's keys, watched for where the key loop waits: between the end of
// one key's handling and the next key taken, the list can be left at once.
class HandOverKeys final : public KeySource {
 public:
  explicit HandOverKeys(KeySource& keys);

  // The commands' hooks, their key handler watched; for a Popup whose keys are this.
  const EditorHooks& hooks() const { return hooks_; }
  // The key loop is waiting for its next key.
  bool at_top() const { return at_top_; }
  // A key is being waited for (not looked for): a step-out key can answer it.
  bool waiting() const { return waiting_; }

  KeyStroke next_key() override;
  KeyStroke peek_key() override { return keys_.peek_key(); }
  KeyStroke peek_key_within(int max_ms) override { return keys_.peek_key_within(max_ms); }

  // run_popup, ending in the leave path when HandOverDue comes through a read.
  void run(Popup& popup);

  // The list is to leave for another terminal. The leave path lowers the
  // modified mark, but the changes were never the user's to answer for here,
  // so the terminal that takes the list asks about them when it is left.
  void begin_hand_over(int list_modified);
  // A step that does not end with the keys that leave steps keeps the list
  // here; so does GET's question whether to save first, whose N would load a
  // file over the changes.
  bool may_step_out() const;
  void give_up_hand_over() { handing_over_ = false; }
  bool handing_over() const { return handing_over_; }
  int modified_before() const { return modified_before_; }

 private:
  static constexpr int MAX_STEPS_OUT = 4;
  static KeyHandler watched_handler(const Popup& p, bool has_ascii, std::uint8_t code);
  static void run_watched(Popup& p);

  KeySource& keys_;
  EditorHooks hooks_;
  KeyHandler handler_ = nullptr;
  bool at_top_ = false;
  bool waiting_ = false;
  int steps_out_ = 0;
  std::uint8_t command_code_ = 0;  // the key whose handling is under way
  bool handing_over_ = false;
  int modified_before_ = 0;
};

}  // namespace velmo
