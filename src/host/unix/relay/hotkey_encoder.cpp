#include "host/unix/relay/hotkey_encoder.h"

#include <array>

#include "console/scan_codes.h"

namespace velmo {

namespace {

struct FunctionKey {
  std::uint8_t number;  // the CSI number of the key; 0 for the SS3 letters of F1-F4
  char final_byte;
};

// F1-F10 as xterm sends them unmodified.
constexpr std::array<FunctionKey, 10> function_keys{{
    {1, 'P'}, {1, 'Q'}, {1, 'R'}, {1, 'S'}, {15, '~'},
    {17, '~'}, {18, '~'}, {19, '~'}, {20, '~'}, {21, '~'},
}};

// Inverts scan_code_for_character by trying each letter; 0 means none matched.
int letter_for_scan(std::uint8_t scan) {
  for (int c = 'a'; c <= 'z'; ++c)
    if (scan_code_for_character(static_cast<std::uint8_t>(c)) == scan) return c;
  return 0;
}

// Kitty flags win over modify_other_keys, and plain ESC is the fallback: Alt-x (120) gives ESC
// [120;3u, ESC [27;3;120~ or ESC x.
std::string alt_character(int character, const CommandModes& modes) {
  if (modes.kitty_flags() != 0) return "\x1b[" + std::to_string(character) + ";3u";
  if (modes.modify_other_keys >= 2) return "\x1b[27;3;" + std::to_string(character) + "~";
  return std::string("\x1b") + static_cast<char>(character);
}

// modifier: 1 none, 2 Shift, 3 Alt, 5 Ctrl.
std::string function_key(int index, int modifier) {
  const FunctionKey& key = function_keys[index];
  if (key.final_byte != '~') {
    if (modifier == 1) return std::string("\x1bO") + key.final_byte;
    return "\x1b[1;" + std::to_string(modifier) + key.final_byte;
  }
  std::string text = "\x1b[";
  text += std::to_string(key.number);
  if (modifier != 1) {
    text += ';';
    text += std::to_string(modifier);
  }
  return text + "~";
}

}  // namespace

std::string encode_hotkey(std::uint8_t scan, const CommandModes& modes) {
  if (int letter = letter_for_scan(scan); letter != 0) return alt_character(letter, modes);
  if (scan >= 0x78 && scan <= 0x83) {  // Alt with 1-9, 0, minus, equals
    static constexpr char digits[] = "1234567890-=";
    // 0x78 picks '1', 0x81 '0' and 0x83 '='.
    return alt_character(digits[scan - 0x78], modes);
  }
  if (scan >= SCAN_F1 && scan < SCAN_F1 + 10) return function_key(scan - SCAN_F1, 1);
  if (scan >= SCAN_SHIFT_F1 && scan < SCAN_SHIFT_F1 + 10) return function_key(scan - SCAN_SHIFT_F1, 2);
  if (scan >= SCAN_CTRL_F1 && scan < SCAN_CTRL_F1 + 10) return function_key(scan - SCAN_CTRL_F1, 5);
  if (scan >= SCAN_ALT_F1 && scan < SCAN_ALT_F1 + 10) return function_key(scan - SCAN_ALT_F1, 3);
  return {};
}

}  // namespace velmo
