/*
 * Copies terminal output through a three-state machine that drops certain strings. The state
 * outlives each call, so a string may be split anywhere between chunks.
 */
#include "support/string_filter.h"

#include <cstring>

namespace velmo {

namespace {

constexpr char ESC = '\x1b';

bool starts_swallowed_string(char byte) { return byte == 'X' || byte == '^' || byte == '_'; }

bool ends_string(char byte) { return byte == '\x07' || byte == '\x18' || byte == '\x1a'; }

}  // namespace

void StringFilter::filter(std::string_view bytes, std::string& out) {
  std::size_t k = 0;
  while (k < bytes.size()) {
    if (state_ == State::Text) {
      const void* esc = std::memchr(bytes.data() + k, ESC, bytes.size() - k);
      std::size_t end = esc == nullptr ? bytes.size()
                                       : static_cast<std::size_t>(static_cast<const char*>(esc) -
                                                                  bytes.data());
      // Plain text is copied in one run up to the next ESC.
      out.append(bytes.data() + k, end - k);
      if (esc == nullptr) return;
      state_ = State::Escape;
      k = end + 1;
      continue;
    }
    char byte = bytes[k++];
    if (state_ == State::Escape) {
      if (starts_swallowed_string(byte)) {
        state_ = State::Swallow;
      } else {
        // The held ESC goes out now. After ESC ESC the second is held in turn, so the state stays
        // Escape.
        out.push_back(ESC);
        if (byte != ESC) {
          out.push_back(byte);
          state_ = State::Text;
        }
      }
    } else if (byte == ESC) {
      state_ = State::Escape;
    } else if (ends_string(byte)) {
      // The ending byte is dropped with the string.
      state_ = State::Text;
    }
  }
}

}  // namespace velmo
