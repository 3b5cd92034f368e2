/*
 * Turns libvterm colours into plain comparable values, and a pen made of such values into one
 * escape sequence.
 */
#include "host/unix/relay/sgr.h"

#include <vterm.h>

namespace velmo {

Colour colour_of(const VTermColor& colour, bool foreground) {
  Colour result;
  // Tested first because libvterm marks a default colour with a flag beside its indexed or RGB
  // type; later it would pass for a fixed colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return result;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    result.kind = Colour::Indexed;
    result.index = colour.indexed.idx;
  } else {
    result.kind = Colour::Rgb;
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
  }
  return result;
}

namespace {

void append_colour(std::string& out, const Colour& colour, bool foreground) {
  int base = foreground ? 30 : 40;
  switch (colour.kind) {
    case Colour::Default:
      out += ';' + std::to_string(base + 9);
      break;
    case Colour::Indexed:
      // Foreground index 1 gives 31, index 9 gives 30 + 60 + 9 - 8 = 91, and background index 200
      // gives 48;5;200.
      if (colour.index < 8) out += ';' + std::to_string(base + colour.index);
      else if (colour.index < 16) out += ';' + std::to_string(base + 60 + colour.index - 8);
      else out += ';' + std::to_string(base + 8) + ";5;" + std::to_string(colour.index);
      break;
    case Colour::Rgb:
      out += ';' + std::to_string(base + 8) + ";2;" + std::to_string(colour.red) + ';' +
             std::to_string(colour.green) + ';' + std::to_string(colour.blue);
      break;
  }
}

}  // namespace

void append_sgr(std::string& out, const Pen& pen) {
  // Each later parameter brings its own leading semicolon, so bold with foreground index 1 ends up
  // as ESC [0;1;31m.
  out += "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  // An underline value outside 1 to 3 adds nothing, which leaves underlining off after the reset.
  if (pen.underline == 1) out += ";4";
  else if (pen.underline == 2) out += ";21";
  else if (pen.underline == 3) out += ";4:3";
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  if (pen.foreground.kind != Colour::Default) append_colour(out, pen.foreground, true);
  if (pen.background.kind != Colour::Default) append_colour(out, pen.background, false);
  out += 'm';
}

}  // namespace velmo
