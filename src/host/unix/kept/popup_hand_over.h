// A pop-up that can let its list go to another terminal: a hotkey there while
// this one waits for a key in the list closes it as Esc would, without the
// question, since nothing is lost (the list goes on in the other terminal).
// Anywhere else (an error box, a printout, a prompt, a question) it stays.
#pragma once

#include <cstdint>

#include "console/keyboard.h"
#include "editor/command_hooks.h"
#include "editor/popup.h"

namespace velmo {

// Thrown by the host's wait through the key loop's read, once the pop-up has
// agreed to let the list go: only while it waits at the top of the key loop.
struct HandOverDue {};

// The pop-up's keys, watched for where the key loop waits: between the end of
// one key's handling and the next key taken, the list can be left at once.
class HandOverKeys final : public KeySource {
 public:
  explicit HandOverKeys(KeySource& keys);

  // The commands' hooks, their key handler watched; for a Popup whose keys are this.
  const CommandHooks& hooks() const { return hooks_; }
  // The key loop is waiting for its next key.
  bool at_top() const { return at_top_; }

  KeyStroke next_key() override;
  KeyStroke peek_key() override { return keys_.peek_key(); }
  KeyStroke peek_key_within(int max_ms) override { return keys_.peek_key_within(max_ms); }

  // run_popup, ending in the leave path when HandOverDue comes through a read.
  void run(Popup& popup);
  // The list is leaving for another terminal: the leave path lowers the
  // modified mark, but the changes were never the user's to answer for here,
  // so the terminal that takes the list asks about them when it is left.
  bool handing_over() const { return handing_over_; }
  int modified_before() const { return modified_before_; }

 private:
  static KeyHandler watched_handler(const Popup& p, bool has_ascii, std::uint8_t code);
  static void run_watched(Popup& p);

  KeySource& keys_;
  CommandHooks hooks_;
  KeyHandler handler_ = nullptr;
  bool at_top_ = false;
  bool handing_over_ = false;
  int modified_before_ = 0;
};

}  // namespace velmo
