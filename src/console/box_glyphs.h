// The code page 437 line-drawing characters of the list screen, the help window and the error box.
#pragma once

namespace velmo::glyph {

// Hex escapes keep the byte the same whatever encoding the source is saved in. Where char is
// signed these values are negative, so they need a cast to std::uint8_t before serving as a
// character code, as put_text does.
inline constexpr char DOUBLE_HORIZONTAL = '\xCD';         // ═
inline constexpr char DOUBLE_VERTICAL = '\xBA';           // ║
inline constexpr char DOUBLE_DOWN_RIGHT = '\xC9';         // ╔
inline constexpr char DOUBLE_DOWN_LEFT = '\xBB';          // ╗
inline constexpr char DOUBLE_UP_RIGHT = '\xC8';           // ╚
inline constexpr char DOUBLE_UP_LEFT = '\xBC';            // ╝
inline constexpr char DOUBLE_VERTICAL_RIGHT = '\xCC';     // ╠
inline constexpr char DOUBLE_VERTICAL_LEFT = '\xB9';      // ╣
inline constexpr char DOUBLE_DOWN_HORIZONTAL = '\xCB';    // ╦
// Pieces that join single rules to a double frame: the name gives each arm its own weight.
inline constexpr char SINGLE_DOWN_DOUBLE_HORIZONTAL = '\xD1';  // ╤
inline constexpr char SINGLE_UP_DOUBLE_HORIZONTAL = '\xCF';    // ╧
inline constexpr char DOUBLE_VERTICAL_SINGLE_RIGHT = '\xC7';   // ╟
inline constexpr char DOUBLE_VERTICAL_SINGLE_LEFT = '\xB6';    // ╢
inline constexpr char SINGLE_HORIZONTAL = '\xC4';         // ─
inline constexpr char SINGLE_VERTICAL = '\xB3';           // │
inline constexpr char SINGLE_CROSS = '\xC5';              // ┼
inline constexpr char SINGLE_VERTICAL_RIGHT = '\xC3';     // ├

}  // namespace velmo::glyph
