/*
 * Builds, without writing them anywhere, the escape strings that reset the terminal's drawing
 * modes and those that restore COMMAND's, the latter naming only modes that differ from the
 * defaults.
 */
#include "host/unix/relay/drawing_modes.h"

namespace velmo {

namespace {

constexpr char SHIFT_OUT = '\x0E', SHIFT_IN = '\x0F';

}  // namespace

std::string drawing_modes_reset() { return std::string("\x1b(B") + SHIFT_IN + "\x1b[r\x1b[?6l"; }

std::string drawing_modes_back(const CommandModes& modes) {
  std::string out;
  if (modes.has_scroll_region()) {
    out += "\x1b[";
    out += std::to_string(modes.scroll_top == 0 ? 1 : modes.scroll_top);
    if (modes.scroll_bottom > 0) {
      out += ';';
      out += std::to_string(modes.scroll_bottom);
    }
    out += "r";
  }
  if (modes.origin_mode) out += "\x1b[?6h";
  if (!modes.g0.is_ascii()) out += "\x1b(" + std::string(modes.g0.text());
  if (!modes.g1.is_ascii()) out += "\x1b)" + std::string(modes.g1.text());
  if (modes.shifted_out) out += SHIFT_OUT;
  return out;
}

std::string drawing_modes_back_at(const CommandModes& modes, int row, int column) {
  std::string out = drawing_modes_back(modes);
  // Character sets and shift state leave the cursor alone, so no move is needed here.
  if (!modes.has_scroll_region() && !modes.origin_mode) return out;
  // With the region's top at 5, row 9 becomes 5 and is sent as 6: the region's sixth line, the
  // screen's tenth.
  if (modes.origin_mode && modes.scroll_top > 1) row -= modes.scroll_top - 1;
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  return out;
}

}  // namespace velmo
