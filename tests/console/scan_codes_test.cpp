/*
 * Checks the mapping from a character code to the scan code of the key that types it. Shift makes
 * no difference to the result, control codes map to a key as well, and a code that no key types
 * gives zero. The expected codes are those of a US keyboard layout.
 */
#include "console/scan_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

// Each row of keys runs on from its first scan code; the shifted character shares
// its key with the plain one.
TEST(ScanCodes, KeyRowsPlainAndShifted) {
  struct Case {
    const char* plain;
    const char* shifted;
    std::uint8_t first;
  };
  const Case cases[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const Case& c : cases) {
    std::string plain = c.plain, shifted = c.shifted;
    // The loop uses one index for both strings, so a length mismatch has to stop the test before
    // it reads past the shorter one.
    ASSERT_EQ(plain.size(), shifted.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
      // In the second row t is at index 4, so t and T both expect 10h + 4 = 14h.
      int expected = c.first + static_cast<int>(k);
      EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(plain[k])), expected)
          << "'" << plain[k] << "'";
      EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(shifted[k])), expected)
          << "'" << shifted[k] << "'";
    }
  }
}

TEST(ScanCodes, LetterAndDigitLandmarks) {
  struct Case {
    char character;
    std::uint8_t scan;
  };
  const Case cases[] = {
      {'Q', 0x10}, {'P', 0x19}, {'A', 0x1E}, {'L', 0x26}, {'Z', 0x2C}, {'M', 0x32},
      {'T', 0x14}, {'t', 0x14}, {'1', 0x02}, {'9', 0x0A}, {'0', 0x0B}, {' ', 0x39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(c.character)), c.scan)
        << "'" << c.character << "'";
}

TEST(ScanCodes, ControlCodesComeFromTheirKeys) {
  struct Case {
    std::uint8_t character;
    std::uint8_t scan;
  };
  // A Ctrl code is the character's code less 40h: 1Ah comes from Z (5Ah), and 1Eh from ^ (5Eh),
  // the shifted 6. Codes with a key of their own go to that key instead: 09h gives Tab, not I, and
  // 0Dh gives Enter, not M.
  const Case cases[] = {
      {0x1B, 0x01},  // Esc
      {0x08, 0x0E},  {0x7F, 0x0E},  // Bksp, Ctrl-Bksp
      {0x09, 0x0F},  // Tab
      {0x0D, 0x1C},  {0x0A, 0x1C},  // Enter, Ctrl-Enter
      {0x03, 0x2E},  // Ctrl-C
      {0x01, 0x1E},  {0x11, 0x10},  {0x1A, 0x2C},  // Ctrl-A, Ctrl-Q, Ctrl-Z
      {0x1C, 0x2B},  {0x1D, 0x1B},  {0x1E, 0x07},  {0x1F, 0x0C},  // Ctrl-\ ] 6 -
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan_code_for_character(c.character), c.scan) << std::hex << int(c.character);
}

TEST(ScanCodes, CodesNoKeyTypesGiveZero) {
  for (int character : {0x00, 0x80, 0xC9, 0xFF})
    EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(character)), 0) << character;
}

}  // namespace
}  // namespace velmo
