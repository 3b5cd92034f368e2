// The outer terminal while the pop-up has it: the pop-up's keys (waiting for
// one keeps the relay of COMMAND's output going), its frames, and the
// interrupted screen saved at the pop-up's start and put back at its end.
#pragma once

#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/screen.h"
#include "host/unix/relay/output_tracker.h"
#include "host/unix/wrapper/program_relay.h"
#include "host/unix/wrapper/terminal_input.h"
#include "host/unix/terminal/renderer.h"
#include "host/unix/terminal/terminal_probe.h"

namespace velmo {

struct TerminalGone {};  // thrown through the pop-up when velmo must end: a signal, a hang-up

// The resident copy's one wait, for everything: keys, COMMAND's news, queries, signals.
class EventPump {
 public:
  virtual void pump(int timeout_ms) = 0;
  // velmo must end: the pop-up can wait for nothing more.
  virtual bool ending() const = 0;

 protected:
  ~EventPump() = default;
};

class PopupTerminal final : public KeySource {
 public:
  PopupTerminal(TerminalInput& input, ProgramRelay& relay, EventPump& pump, TerminalSize size);

  Screen& screen() { return screen_; }
  void resize(TerminalSize size) { size_ = size; }
  // The window's own size, where it is larger than what the pop-up was given
  // (the emulation's bound): the pop-up says so below the list.
  void note_window(int rows, int columns);

  // KeySource: throws TerminalGone when velmo must end meanwhile.
  KeyStroke next_key() override;
  KeyStroke peek_key() override;
  KeyStroke peek_key_within(int max_ms) override;

  // Takes the terminal from COMMAND for the pop-up, once per pop-up.
  void save_interrupted();
  // Gives it back as COMMAND had it, if it was taken.
  void restore_interrupted();
  // Output kept by a pop-up that never gave the terminal back goes out as it came.
  void end_kept_output();
  // The next frame is a whole one (the terminal showed something else meanwhile).
  void redraw() { renderer_.invalidate(); }
  // What the terminal has told of itself: the cursor style to give back where
  // COMMAND set none.
  void learn_terminal(const TerminalReport& report);
  const std::string& cursor_style_back() const { return cursor_style_back_; }

 private:
  void flush_frame();
  void restore_with(std::string_view kept, bool cut);
  std::string modes_back(const CommandModes& modes) const;
  void check_alternate_screen(bool now);
  bool take_key(KeyStroke& key, bool consume);

  TerminalInput& input_;
  ProgramRelay& relay_;
  EventPump& pump_;
  Screen screen_;
  Renderer renderer_;
  TerminalSize size_;
  std::string frame_;

  bool saved_ = false;  // the terminal is the pop-up's
  CommandModes modes_at_open_;
  std::string open_at_open_;  // the sequence COMMAND's output was inside when the pop-up opened
  bool own_alternate_screen_ = false;  // the pop-up switched the terminal to its alternate screen
  bool output_kept_ = false;           // COMMAND's output is being kept for the pop-up's end
  bool asking_alternate_ = false;      // whether the switch to the alternate screen took
  bool alternate_screen_works_ = false;  // the terminal said so
  // The terminfo entry's keypad transmit and local strings (smkx, rmkx): the
  // keys then send what the entry says they send.
  std::string keypad_transmit_, keypad_local_;
  std::string cursor_style_back_ = "\x1b[0 q";  // the terminal's own cursor style
};

}  // namespace velmo
