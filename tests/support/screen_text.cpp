/*
 * Compares screen contents as plain strings. row_text hands out the raw CP437 bytes of a row, and
 * cp437_from_utf8 turns an expected text into the same form, so the two can be compared byte for
 * byte. Attributes are read apart from characters, and screen_picture alone goes back to UTF-8.
 */
#include "support/screen_text.h"

#include <stdexcept>

#include "console/cp437.h"

namespace velmo::testing {

std::string row_text(const Screen& screen, int row, int column, int count) {
  // A negative count means the rest of the row: from column 70 of 80 it becomes 10.
  if (count < 0) count = SCREEN_COLUMNS - column;
  std::string text;
  for (int c = column; c < column + count; ++c)
    text += static_cast<char>(screen.at(row, c).character);
  return text;
}

namespace {

// The code point that starts at text[k], advancing k past it.
char32_t next_code_point(std::string_view text, std::size_t& k) {
  // at() throws std::out_of_range when a sequence is cut short by the end of the text.
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text.at(at)); };
  const unsigned char lead = byte(k);
  // For E2 94 80 the lead gives extra = 2 and keeps its low four bits, 2; the next bytes make it
  // 0x94, then 0x2500.
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int n = 1; n <= extra; ++n) code = code << 6 | (byte(k + n) & 0x3F);
  k += 1 + extra;
  return code;
}

}  // namespace

std::string cp437_from_utf8(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const int code = unicode_to_cp437(next_code_point(text, k));
    if (code < 0) throw std::invalid_argument("no CP437 character in: " + std::string(text));
    out += static_cast<char>(code);
  }
  return out;
}

std::string attribute_row(const Screen& screen, int row, std::uint8_t normal,
                          std::uint8_t highlight) {
  std::string letters;
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    const std::uint8_t attribute = screen.at(row, c).attribute;
    letters += attribute == normal ? 'n' : attribute == highlight ? 'h' : '?';
  }
  return letters;
}

std::string screen_picture(const Screen& screen) {
  std::string picture;
  for (int row = 0; row < SCREEN_ROWS; ++row)
    picture += cp437_string_to_utf8(row_text(screen, row)) + "\n";
  return picture;
}

}  // namespace velmo::testing
