/*
 * Finds the key that types a character: named keys by a switch, printable ones by their place in a
 * keyboard row, other control codes by looking up the character pressed with Ctrl.
 */
#include "console/scan_codes.h"

#include <array>

namespace velmo {

namespace {

struct KeyRow {
  const char* plain;
  const char* shifted;
  std::uint8_t first_scan;
};

// Both strings of a row need equal length, as only plain's terminator ends the search.
constexpr std::array<KeyRow, 4> key_rows{{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};

}  // namespace

std::uint8_t scan_code_for_character(std::uint8_t character) {
  switch (character) {
    case ' ': return SCAN_SPACE;
    case 0x1B: return SCAN_ESC;
    case 0x08: case 0x7F: return SCAN_BACKSPACE;
    case 0x09: return SCAN_TAB;
    case 0x0D: case 0x0A: return SCAN_ENTER;
    case 0x03: return 0x2E;  // Ctrl-C on the C key
    default: break;
  }
  // Scan codes run on along a row: 'E' is at index 2 from 0x10, giving 0x12.
  for (const KeyRow& row : key_rows)
    for (int k = 0; row.plain[k] != '\0'; ++k)
      if (static_cast<std::uint8_t>(row.plain[k]) == character ||
          static_cast<std::uint8_t>(row.shifted[k]) == character)
        return static_cast<std::uint8_t>(row.first_scan + k);
  if (character >= 0x01 && character <= 0x1A)  // other Ctrl+letter codes
    return scan_code_for_character(static_cast<std::uint8_t>('a' + character - 1));
  // 0x1E picks '6', whose scan code is 0x07.
  if (character >= 0x1C && character <= 0x1F)  // Ctrl with \ ] 6 -
    return scan_code_for_character(static_cast<std::uint8_t>("\\]6-"[character - 0x1C]));
  return 0;
}

}  // namespace velmo
