// The UTF-8 sequence at the front of a text, for readers of outside bytes (the
// terminal's input, the shell's arguments) that must never guess at a code point.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmo {

struct Utf8Sequence {
  enum class Kind { Valid, Invalid, CutShort };
  Kind kind = Kind::Invalid;
  // Valid: the sequence's bytes. Invalid: the bytes before the one that breaks it
  // (a bad lead byte alone counts 1), so the breaking byte starts what follows.
  // CutShort: the text ends inside a sequence that is good so far.
  std::size_t length = 0;
  char32_t code_point = 0;  // when Valid
};

// Overlong forms, surrogates and code points past U+10FFFF are Invalid; text is
// not empty.
Utf8Sequence utf8_sequence(std::string_view text);

}  // namespace velmo
