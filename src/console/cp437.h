// Code page 437 as Unicode: how the system's 8-bit characters reach a UTF-8 terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

// The UTF-8 bytes of the glyph of a CP437 code (0x00-0x1F as their CP437 glyphs).
std::string_view cp437_to_utf8(std::uint8_t code);
// A whole CP437 text as UTF-8.
std::string cp437_string_to_utf8(std::string_view text);
// The CP437 code of a Unicode code point, or -1 when CP437 has no such glyph.
int unicode_to_cp437(char32_t code_point);

// Text from outside (the shell's arguments) on its way into a task. The codes
// below 0x20 and 0x7F have glyphs, but they are control bytes to a printer and
// to every program that reads a list file, so no such byte is made.
enum class Cp437Conversion {
  CONVERTED,
  CONTROL_CHARACTER,  // a control character (C0, DEL, C1) or bytes that are not UTF-8
  NO_GLYPH,           // a character that code page 437 has no printable code for
};
// The first max_characters characters of utf8 as CP437 into out; the rest is
// read only to refuse what it holds.
Cp437Conversion utf8_to_cp437(std::string_view utf8, std::size_t max_characters, std::string& out);

}  // namespace velmo
