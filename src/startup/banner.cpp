#include <string_view>

#include "console/cp437.h"
#include "startup/startup.h"

namespace velmo {

namespace {

// Code page 437 box drawing: the banner is kept in the system's own characters.
constexpr char TOP_LEFT = '\xC9';
constexpr char TOP_RIGHT = '\xBB';
constexpr char BOTTOM_LEFT = '\xC8';
constexpr char BOTTOM_RIGHT = '\xBC';
constexpr char SIDE = '\xBA';
constexpr char RULE = '\xCD';
constexpr std::size_t INNER_WIDTH = 40;

// One 42-column line: the title centred in the fill between two corners, an
// odd remainder going to the right.
std::string banner_line(char left, char fill, std::string_view title, char right) {
  const std::size_t left_fill = (INNER_WIDTH - title.size()) / 2;
  const std::size_t right_fill = INNER_WIDTH - title.size() - left_fill;
  std::string line(1, left);
  line.append(left_fill, fill);
  line += title;
  line.append(right_fill, fill);
  line += right;
  return cp437_string_to_utf8(line) + "\n";
}

constexpr std::uint8_t ALT_T_SCAN_CODE = 0x14;

}  // namespace

std::string banner_head() {
  const std::string empty = banner_line(SIDE, ' ', "", SIDE);
  return banner_line(TOP_LEFT, RULE, " ZEF VELMO! ", TOP_RIGHT) + empty + empty;
}

std::string banner_tail(bool already_installed, std::uint8_t hotkey_scan_code) {
  std::string_view title = " Invocation key is user defined ";
  if (already_installed)
    title = " Velmo already installed. ";
  else if (hotkey_scan_code == ALT_T_SCAN_CODE)
    title = " Press ALT-T for Velmo ";
  return banner_line(BOTTOM_LEFT, RULE, title, BOTTOM_RIGHT);
}

}  // namespace velmo
