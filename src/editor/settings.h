// Settings written by the start-up and read by every pop-up.
#pragma once

#include <array>
#include <cstdint>

namespace velmo {

inline constexpr int FILE_NAME_BUFFER = 41;  // at most 40 characters and the terminator

struct Settings {
  std::uint8_t normal_attribute = 0x07;
  std::uint8_t highlight_attribute = 0x70;
  std::uint8_t hotkey_scan_code = 0x14;  // Alt-T
  int total_time_mode = 0;
  std::array<char, FILE_NAME_BUFFER> default_list_file{"THINGS.2DO"};
  std::array<char, FILE_NAME_BUFFER> list_directory{};
  int base_name_offset = 0;  // base_name_pointer, as an index into default_list_file

  const char* base_name() const { return default_list_file.data() + base_name_offset; }
};

// highlight_attribute is always the normal attribute with its colours exchanged,
// without intensity and blink.
inline std::uint8_t highlight_for(std::uint8_t normal) {
  return static_cast<std::uint8_t>(((normal >> 4) & 0x07) | ((normal << 4) & 0x70));
}

}  // namespace velmo
