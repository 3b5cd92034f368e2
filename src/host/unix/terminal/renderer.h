// Draws the 80x25 Screen on the outer terminal: UTF-8 glyphs, explicit colours,
// and after the first frame only what changed.
#pragma once

#include <array>
#include <string>

#include "console/screen.h"

namespace velmo {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// True when COLORTERM says the terminal takes 24-bit colour ("truecolor" or "24bit").
bool truecolor_from_environment(const char* colorterm);

class Renderer {
 public:
  explicit Renderer(bool truecolor);
  // Forget what the terminal shows: the next render sends a complete frame.
  void invalidate();
  // Appends to out the bytes that bring the terminal from the last frame sent to
  // this Screen, drawn centred on a terminal of the given size. Consumes
  // screen.pending_beeps (one BEL each). Sends nothing when nothing changed.
  void render(Screen& screen, TerminalSize size, std::string& out);
  // A line of plain ASCII shown below the list ("" for none), from the next
  // complete frame on.
  void set_note(std::string note) { note_ = std::move(note); }

 private:
  // What the terminal was last left showing.
  enum class Shown { Nothing, List, Notice };

  struct CursorState {
    bool visible = false;
    int row = 0;     // Screen coordinates; meaningless while hidden
    int column = 0;
    CursorShape shape = CursorShape::Underline;
    friend bool operator==(const CursorState&, const CursorState&) = default;
  };

  void render_list(const Screen& screen, TerminalSize size, bool complete, std::string& out);
  void render_notice(TerminalSize size, std::string& out);
  static void screen_rows_shown(const Screen& screen, TerminalSize size, int& first, int& count);
  void send_cursor(const CursorState& wanted, int top, int left, bool force_shape,
                   std::string& out);

  // Where the terminal's own cursor and pen were left by the last bytes sent
  // (-1: unknown). Between frames of a pop-up nothing else writes to the
  // terminal, so an incremental frame starts from them.
  struct TerminalState {
    int row = -1;
    int column = -1;
    int attribute = -1;
  };

  bool truecolor_;
  Shown shown_ = Shown::Nothing;
  TerminalSize size_{};
  int first_row_ = 0;  // the screen's first row on the terminal
  std::string note_;
  CursorState cursor_{};
  TerminalState terminal_{};
  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> sent_{};
};

}  // namespace velmo
