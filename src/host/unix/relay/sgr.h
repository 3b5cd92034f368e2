// Select Graphic Rendition for the colours and attributes COMMAND's cells carry.
#pragma once

#include <cstdint>
#include <string>

#include <vterm.h>

namespace velmo {

struct Colour {
  enum Kind : std::uint8_t { Default, Indexed, Rgb } kind = Default;
  std::uint8_t index = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct Pen {
  bool bold = false, italic = false, blink = false, reverse = false, strike = false;
  int underline = 0;
  Colour foreground;
  Colour background;
  friend bool operator==(const Pen&, const Pen&) = default;
};

Colour colour_of(const VTermColor& colour, bool foreground);
// Appends one SGR sequence that sets exactly this pen (it starts from a reset).
void append_sgr(std::string& out, const Pen& pen);

}  // namespace velmo
