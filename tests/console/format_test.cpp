#include "console/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace velmo {
namespace {

struct FormatCase {
  int value;
  int size;  // the buffer's bytes, terminator included
  const char* text;
};

// Runs one formatter into a buffer padded with '#', and checks the text, the returned
// length and that no byte at or beyond size was touched (size 0 still gets the
// terminator in byte 0).
template <typename Formatter>
void check(Formatter format, const FormatCase& c) {
  std::array<char, 16> buffer;
  buffer.fill('#');
  int length = format(buffer.data(), c.value, c.size);
  SCOPED_TRACE(::testing::Message() << "value " << c.value << " size " << c.size);
  EXPECT_STREQ(buffer.data(), c.text);
  EXPECT_EQ(length, static_cast<int>(std::strlen(c.text)));
  for (int k = std::max(c.size, 1); k < static_cast<int>(buffer.size()); ++k)
    EXPECT_EQ(buffer[k], '#') << "byte " << k << " written";
}

TEST(FormatUint, KeepsTheLowOrderDigitsThatFit) {
  const FormatCase cases[] = {
      {0, 2, "0"},         {0, 8, "0"},        {7, 2, "7"},         {10, 2, "0"},
      {65535, 8, "65535"}, {65535, 6, "65535"}, {65535, 5, "5535"},  {65535, 2, "5"},
      {345, 3, "45"},      {345, 4, "345"},    {1000, 4, "000"},    {1000, 5, "1000"},
      {345, 1, ""},        {345, 0, ""},       {0, 1, ""},          {59, 4, "59"},
  };
  for (const FormatCase& c : cases)
    check([](char* b, int v, int s) { return format_uint(b, static_cast<std::uint16_t>(v), s); },
          c);
}

// The sign takes a byte of its own and one more is lost: size 4 holds two digits,
// or a minus sign and one digit.
TEST(FormatInt, SignTakesRoomAndShortBuffersGiveASignOrNothing) {
  const FormatCase cases[] = {
      {-5, 4, "-5"},          {-12, 4, "-2"},        {-5, 3, "-"},        {-5, 2, ""},
      {-5, 1, ""},            {-5, 0, ""},           {7, 1, ""},          {7, 2, ""},
      {7, 3, "7"},            {123, 4, "23"},        {123, 5, "123"},     {0, 2, ""},
      {0, 3, "0"},            {-1, 6, "-1"},         {1986, 6, "1986"},   {32767, 7, "32767"},
      {32767, 6, "2767"},     {-32768, 8, "-32768"}, {-32768, 7, "-2768"}, {-32768, 3, "-"},
      {100, 6, "100"},        {-100, 6, "-100"},
  };
  for (const FormatCase& c : cases)
    check([](char* b, int v, int s) { return format_int(b, static_cast<std::int16_t>(v), s); }, c);
}

}  // namespace
}  // namespace velmo
