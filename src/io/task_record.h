// One task as the list files and done files hold it, and where its texts sit.
#pragma once

#include <array>

namespace velmo {

inline constexpr int RECORD_SIZE = 71;

// Five zero-terminated fixed-length texts, byte for byte as in the list files.
struct TaskRecord {
  std::array<char, RECORD_SIZE> bytes{};
  char* text(int offset) { return bytes.data() + offset; }
  const char* text(int offset) const { return bytes.data() + offset; }
};

inline constexpr int ENTERED_DATE_OFFSET = 0;
inline constexpr int PRIORITY_OFFSET = 6;
inline constexpr int DESCRIPTION_OFFSET = 10;
inline constexpr int DESCRIPTION_LENGTH = 48;
inline constexpr int TIME_OFFSET = 59;
inline constexpr int DUE_DATE_OFFSET = 65;

}  // namespace velmo
