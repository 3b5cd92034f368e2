// Code page 437 as Unicode: how the system's 8-bit characters reach a UTF-8 terminal.
#pragma once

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

}  // namespace velmo
