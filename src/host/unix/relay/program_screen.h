// COMMAND's screen as far as the pop-up needs it.
//
// Every byte is read once, by the OutputTracker's lexer: the tracker follows
// the modes at relay speed, and while the screen is emulated the same pass
// builds the emulator's input (EmulatorInput). Only the alternate screen's
// content is emulated, by libvterm: the main screen is put
// back by the terminal itself (the pop-up lives on the alternate screen there),
// so a flood of shell output never pays for emulation. When a full-screen
// program switches to the alternate screen, the last stretch of main-screen
// output is replayed into a fresh emulator first, so that the cursor and the
// pen are where the program left them.
#pragma once

#include <string>
#include <string_view>

#include "host/unix/relay/emulator_input.h"
#include "host/unix/relay/output_tracker.h"

struct VTerm;
struct VTermScreen;

namespace velmo {

class ProgramScreen final : private OutputTracker::Listener {
 public:
  struct Position {  // 0-based
    int row = 0;
    int column = 0;
  };

  ProgramScreen(int rows, int columns);
  ~ProgramScreen() override;
  ProgramScreen(const ProgramScreen&) = delete;
  ProgramScreen& operator=(const ProgramScreen&) = delete;

  // Once the terminal has told what it is, soon after velmo's start: where the
  // cursor was at the start, so that a program that switches to the alternate
  // screen without moving the cursor draws where it really is; and whether the
  // terminal has an alternate screen of its own. Where it has none, the pop-up
  // draws over the main screen, which from then on is emulated too, from the
  // output since the start (all of it, up to a bound). What the terminal showed
  // before velmo is not known here: those cells come back blank.
  void settle_terminal(bool keeps_main_screen, Position start_cursor);
  bool emulates_main_screen() const { return main_emulated_; }
  void assume_reverse_video(bool on) { tracker_.assume_reverse_video(on); }
  // The terminal says it has an alternate screen but ignores the switch to it
  // (xterm with titeInhibit): from now on its one screen is emulated as where
  // there is none, from the most recent main-screen output on.
  void terminal_ignores_alternate_screen();
  // What was on the terminal just above the cursor of the start (velmo's
  // banner, lines ending in LF): an emulated main screen shows it there.
  void remember_preamble(std::string_view text) { preamble_.assign(text); }
  // Whether output now goes through libvterm, or only through the tracker.
  bool emulating() const { return main_emulated_ || tracker_.modes().alternate_screen; }

  void feed(std::string_view bytes);
  void resize(int rows, int columns);
  const CommandModes& modes() const { return tracker_.modes(); }
  std::string_view open_sequence() const { return tracker_.open_sequence(); }

  // Appends the bytes that paint the emulated screen as COMMAND has it now: every
  // cell with its colours, then the cursor position and the pen.
  void append_alternate_redraw(std::string& out) const;

  // Where the emulated screen's cursor is, 0-based, on the whole screen.
  Position cursor_position() const;

  // The text of one row of the emulated alternate screen (for tests).
  std::string alternate_row_text(int row) const;

 private:
  void alternate_screen_changed(bool on, std::size_t offset) override;
  void remember_main(std::string_view bytes);
  void start_emulator(bool from_start_output);
  void replay_into_emulator(std::string_view output, bool from_start);
  void replay_preamble();
  void write_emulator(std::string_view bytes);
  void flush_emulator();
  void write_last_character() const;
  void update_stage();
  void scroll_whole_screen();

  OutputTracker tracker_{this};
  VTerm* vterm_ = nullptr;
  VTermScreen* vterm_screen_ = nullptr;
  int rows_;
  int columns_;
  std::string preamble_;
  std::string main_tail_;  // the most recent main-screen output, bounded
  bool main_tail_whole_ = true;  // main_tail_ holds all the main-screen output so far
  Position start_cursor_;
  bool main_emulated_ = false;
  bool settled_ = false;
  std::string start_output_;  // all output until settled, up to MAIN_TAIL_KEEP
  bool start_output_whole_ = true;
  std::string_view chunk_;
  // The emulator's input, built in the pass over the output; what the last
  // write kept back goes to libvterm with what follows it, or before the
  // screen is read.
  mutable EmulatorInput emulator_input_;
  OutputStage* emulator_stage_ = nullptr;  // &emulator_input_ while the output is emulated
  std::string condensed_flood_;  // a flood without the text that scrolls off
  std::size_t chunk_done_ = 0;
};

}  // namespace velmo
