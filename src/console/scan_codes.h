// Scan codes of the PC keyboard, as the BIOS pairs them with characters.
#pragma once

#include <cstdint>

namespace velmo {

// The scan code of the key that types this character (shifted or not); 0 for
// characters no key types alone (control codes other than the named keys).
std::uint8_t scan_code_for_character(std::uint8_t character);

inline constexpr std::uint8_t SCAN_ESC = 0x01;
inline constexpr std::uint8_t SCAN_BACKSPACE = 0x0E;
inline constexpr std::uint8_t SCAN_TAB = 0x0F;
inline constexpr std::uint8_t SCAN_ENTER = 0x1C;
inline constexpr std::uint8_t SCAN_SPACE = 0x39;
inline constexpr std::uint8_t SCAN_F1 = 0x3B;        // F1-F10: 3B-44
inline constexpr std::uint8_t SCAN_SHIFT_F1 = 0x54;  // 54-5D
inline constexpr std::uint8_t SCAN_CTRL_F1 = 0x5E;   // 5E-67
inline constexpr std::uint8_t SCAN_ALT_F1 = 0x68;    // 68-71
inline constexpr std::uint8_t SCAN_HOME = 0x47;
inline constexpr std::uint8_t SCAN_UP = 0x48;
inline constexpr std::uint8_t SCAN_PGUP = 0x49;
inline constexpr std::uint8_t SCAN_LEFT = 0x4B;
inline constexpr std::uint8_t SCAN_RIGHT = 0x4D;
inline constexpr std::uint8_t SCAN_END = 0x4F;
inline constexpr std::uint8_t SCAN_DOWN = 0x50;
inline constexpr std::uint8_t SCAN_PGDN = 0x51;
inline constexpr std::uint8_t SCAN_INS = 0x52;
inline constexpr std::uint8_t SCAN_DEL = 0x53;
inline constexpr std::uint8_t SCAN_CTRL_END = 0x75;
inline constexpr std::uint8_t SCAN_CTRL_PGDN = 0x76;
inline constexpr std::uint8_t SCAN_CTRL_HOME = 0x77;
inline constexpr std::uint8_t SCAN_CTRL_PGUP = 0x84;

}  // namespace velmo
