#include "host/unix/relay/terminal_reset.h"

namespace velmo {

namespace {

// Mouse reports (X10, normal, button, any motion, SGR, urxvt), focus reports,
// bracketed paste, application cursor keys, then the numeric keypad.
constexpr char UNTRACKED_MODES_OFF[] =
    "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1015l"
    "\x1b[?1004l\x1b[?2004l\x1b[?1l\x1b>";

std::string kitty_pop(int depth) { return "\x1b[<" + std::to_string(depth) + "u"; }

}  // namespace

std::string outer_terminal_reset(const CommandModes& modes, bool command_running,
                                 std::string_view cursor_style_back) {
  std::string out;
  if (modes.alternate_screen) {
    if (modes.alt_kitty.depth > 0) out += kitty_pop(modes.alt_kitty.depth);
    out += "\x1b[?1049l";
  }
  if (modes.main_kitty.depth > 0) out += kitty_pop(modes.main_kitty.depth);
  // Without a parameter: the terminal's own configured level, which 0 would lose.
  if (modes.modify_other_keys != 0) out += "\x1b[>4m";
  if (modes.cursor_style != 0) out += cursor_style_back;
  if (!modes.cursor_visible) out += "\x1b[?25h";
  // The shell's prompt, and anything velmo still says, on a line of its own.
  if (command_running) out += std::string("\x1b[0m") + UNTRACKED_MODES_OFF + "\r\n";
  return out;
}

}  // namespace velmo
