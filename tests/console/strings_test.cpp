/*
 * Checks operations on zero-terminated strings: finding a character, measuring, and writing into a
 * caller's buffer. Positions count from 1, which leaves 0 free to mean not found. Copy and append
 * return 0 in each case here, so their effect is judged from the buffer's bytes, including those
 * after the new terminator.
 */
#include "console/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace velmo {
namespace {

TEST(StrIndex, FirstOccurrenceOneBasedOrZero) {
  struct Case {
    const char* text;
    char character;
    int position;
  };
  // In A.B.C the dot at 2 wins over the one at 4. FFh must not match 7Fh, which a comparison of
  // the low seven bits would allow.
  const Case cases[] = {
      {"THINGS.2DO", '.', 7},
      {"THINGS.2DO", 'T', 1},
      {"THINGS.2DO", 'O', 10},
      {"THINGS.2DO", 'X', 0},
      {"THINGS.2DO", 't', 0},      // letter case counts
      {"THINGS.2DO", '\0', 0},     // the terminator is never found
      {"", 'a', 0},
      {"", '\0', 0},
      {"A.B.C", '.', 2},
      {"\xC9\xCD\xBB", '\xCD', 2},  // codes from 80h up compare as bytes
      {"ab\xFF", '\xFF', 3},
      {"ab\x7F", '\xFF', 0},
      {"\x80", '\x80', 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str_index(c.text, c.character), c.position)
        << '"' << c.text << "\" char " << int(static_cast<unsigned char>(c.character));
}

TEST(StrLength, CountsBytesBeforeTheTerminator) {
  EXPECT_EQ(str_length(""), 0);
  EXPECT_EQ(str_length("THINGS.2DO"), 10);
  EXPECT_EQ(str_length("\xC9\xCD\xCD\xBB"), 4);
  // The literal goes on after its embedded zero, but the count stops there.
  EXPECT_EQ(str_length("ab\0cd"), 2);
}

// The buffer holds the destination's text, then '#' padding, so a write past the new
// terminator shows.
TEST(StrCopyAppend, WriteTheSourceWithItsTerminatorAndNothingBeyond) {
  enum class Op { Copy, Append };
  struct Case {
    Op op;
    const char* destination;
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      {Op::Copy, "", "THINGS.2DO", "THINGS.2DO"},
      {Op::Copy, "OLD LIST NAME", "A.2DO", "A.2DO"},
      {Op::Copy, "OLD", "", ""},
      {Op::Copy, "", "\xC9\xCD\xBB", "\xC9\xCD\xBB"},
      {Op::Append, "C:\\LISTS\\", "THINGS.2DO", "C:\\LISTS\\THINGS.2DO"},
      {Op::Append, "", "THINGS", "THINGS"},
      {Op::Append, "THINGS", "", "THINGS"},
      {Op::Append, "THINGS", ".2DO", "THINGS.2DO"},
      {Op::Append, "", "", ""},
  };
  for (const Case& c : cases) {
    // The longest result, C:\LISTS\THINGS.2DO, takes 19 characters and a terminator, which leaves
    // four padding bytes to watch. A longer row needs a larger buffer.
    std::array<char, 24> buffer;
    buffer.fill('#');
    std::memcpy(buffer.data(), c.destination, std::strlen(c.destination) + 1);
    int result = c.op == Op::Copy ? str_copy(buffer.data(), c.source)
                                  : str_append(buffer.data(), c.source);
    SCOPED_TRACE(::testing::Message() << (c.op == Op::Copy ? "copy \"" : "append \"") << c.source
                                      << "\" to \"" << c.destination << '"');
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(buffer.data()), c.result);
    // Past the new terminator: the rest of the old text, then the padding, untouched.
    const std::size_t old_end = std::strlen(c.destination) + 1;
    // Copying A.2DO over OLD LIST NAME puts the new terminator in byte 5, so bytes 6 to 13 must
    // still hold the old tail with its terminator, and bytes 14 to 23 the padding.
    for (std::size_t k = std::strlen(c.result) + 1; k < buffer.size(); ++k)
      EXPECT_EQ(buffer[k], k < old_end ? c.destination[k] : '#') << "byte " << k << " written";
  }
}

}  // namespace
}  // namespace velmo
