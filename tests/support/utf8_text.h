// Terminal text as code points, for tests that compare what was drawn.
#pragma once

#include <string>
#include <string_view>

namespace velmo::testing {

// The UTF-8 encoding of one code point.
std::string utf8_of(char32_t code_point);
// The code points of a UTF-8 text; malformed input is a test failure, not a guess.
std::u32string decode_utf8(std::string_view text);

}  // namespace velmo::testing
