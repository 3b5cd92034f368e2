/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. Single codes go
 * out as UTF-8 glyphs and come back through unicode_to_cp437, with decode_utf8 turning the UTF-8
 * into code points between the two. The last tests cover whole strings, and the stricter
 * utf8_to_cp437, which also limits the length and refuses characters that the plain mapping
 * accepts.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/utf8_text.h"

namespace velmo {
namespace {

using testing::decode_utf8;

struct GlyphCase {
  std::uint8_t code;
  const char* utf8;
};

TEST(Cp437ToUtf8, GlyphsOfTheCharacterSet) {
  // FFh is written as an escape because a no-break space looks like the blank of 20h, and the two
  // must stay distinct.
  const GlyphCase cases[] = {
      {0x00, " "},  {0x01, "☺"},      {0x07, "•"},  {0x0A, "◙"},  {0x0D, "♪"},  {0x1B, "←"},
      {0x1F, "▼"},  {0x20, " "},      {0x41, "A"},  {0x7E, "~"},  {0x7F, "⌂"},  {0x80, "Ç"},
      {0x9B, "¢"},  {0x9E, "₧"},      {0xA9, "⌐"},  {0xB0, "░"},  {0xB3, "│"},  {0xB6, "╢"},
      {0xB9, "╣"},  {0xBA, "║"},      {0xBB, "╗"},  {0xBC, "╝"},  {0xC4, "─"},  {0xC5, "┼"},
      {0xC7, "╟"},  {0xC8, "╚"},      {0xC9, "╔"},  {0xCB, "╦"},  {0xCC, "╠"},  {0xCD, "═"},
      {0xCF, "╧"},  {0xD1, "╤"},      {0xDB, "█"},  {0xE0, "α"},  {0xE1, "ß"},  {0xE6, "µ"},
      {0xF9, "∙"},  {0xFA, "·"},      {0xFE, "■"},  {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases)
    EXPECT_EQ(cp437_to_utf8(c.code), c.utf8) << "code " << int(c.code);
}

TEST(Cp437ToUtf8, ControlCodesShowTheirGlyphs) {
  std::string glyphs;
  // One joined string checks order and completeness together; 0Ah and 0Dh must give ◙ and ♪, not
  // line breaks.
  for (int code = 0x01; code < 0x20; ++code) glyphs += cp437_to_utf8(code);
  EXPECT_EQ(glyphs, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
}

// Each code is one code point, and only code 0 shares its glyph (the blank).
TEST(Cp437ToUtf8, EveryCodeIsOneDistinctCodePoint) {
  std::set<char32_t> seen;
  for (int code = 0x01; code < 0x100; ++code) {
    std::u32string decoded = decode_utf8(cp437_to_utf8(code));
    ASSERT_EQ(decoded.size(), 1u) << "code " << code;
    // insert() reports false in second when the code point is already in the set, so a failure
    // names the later of two codes sharing a glyph.
    EXPECT_TRUE(seen.insert(decoded[0]).second) << "code " << code;
  }
}

TEST(UnicodeToCp437, RoundTripsEveryCode) {
  for (int code = 0x01; code < 0x100; ++code) {
    std::u32string decoded = decode_utf8(cp437_to_utf8(code));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(unicode_to_cp437(decoded[0]), code) << "code " << code;
  }
  // Code 0 is drawn blank, so its glyph reads back as the space; U+0000 itself is 0.
  EXPECT_EQ(unicode_to_cp437(U'\0'), 0);
}

TEST(UnicodeToCp437, AsciiIsItselfAndForeignGlyphsAreRefused) {
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(unicode_to_cp437(c), int(c));
  // β is refused although ß at E1h looks like it. 110000h is one past the last Unicode code point.
  for (char32_t c : {U'€', U'β', U'一', U'\U0001F600', char32_t{0xFFFF}, char32_t{0x110000}})
    EXPECT_EQ(unicode_to_cp437(c), -1) << "U+" << std::hex << unsigned(c);
}

TEST(Cp437StringToUtf8, ConvertsEveryByte) {
  EXPECT_EQ(cp437_string_to_utf8("\xC9\xCD\xBB"), "╔═╗");
  // The explicit length keeps the zero byte in the view; without it the text would end after the
  // a.
  EXPECT_EQ(cp437_string_to_utf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(cp437_string_to_utf8(""), "");
}

TEST(Utf8ToCp437, RefusesWhatARecordMustNotHold) {
  // The limit of 6 counts converted bytes: "Café ½" is 8 bytes of UTF-8 but fits. Refusal looks at
  // the whole input, so the escape after "abcdefgh" still counts. ☺ and ⌂ do have codes, 01h and
  // 7Fh, but those are control codes.
  const struct {
    const char* name;
    std::string utf8;
    Cp437Conversion result;
    std::string cp437;
  } cases[] = {
      {"ASCII", "Buy it", Cp437Conversion::CONVERTED, "Buy it"},
      {"letters of the code page", "Café ½", Cp437Conversion::CONVERTED, "Caf\x82 \xAB"},
      {"cut", "abcdefgh", Cp437Conversion::CONVERTED, "abcdef"},
      {"C0", "a\nb", Cp437Conversion::CONTROL_CHARACTER, ""},
      {"C1", "a\xC2\x9B" "b", Cp437Conversion::CONTROL_CHARACTER, ""},
      {"not UTF-8", "a\xFF", Cp437Conversion::CONTROL_CHARACTER, ""},
      {"a control past the cut", "abcdefgh\x1b", Cp437Conversion::CONTROL_CHARACTER, ""},
      {"no such glyph", "snow ☃", Cp437Conversion::NO_GLYPH, ""},
      {"a glyph on a control code", "smile ☺", Cp437Conversion::NO_GLYPH, ""},
      {"the house glyph on DEL", "⌂", Cp437Conversion::NO_GLYPH, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a non-empty string shows that a refusal clears the output.
    std::string out = "stale";
    EXPECT_EQ(utf8_to_cp437(c.utf8, 6, out), c.result);
    EXPECT_EQ(out, c.cp437);
  }
}

}  // namespace
}  // namespace velmo
