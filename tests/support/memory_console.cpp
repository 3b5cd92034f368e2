/*
 * Builds key strokes, hands out scripted ones in order and fills a screen with a test pattern.
 * Peeking leaves a key in the script; only next_key removes it.
 */
#include "support/memory_console.h"

#include "console/scan_codes.h"

namespace velmo::testing {


KeyStroke ascii_key(char c) {
  auto code = static_cast<std::uint8_t>(c);
  return KeyStroke{code, scan_code_for_character(code)};
}

KeyStroke extended_key(std::uint8_t scan) { return KeyStroke{0, scan}; }

void fill_with_distinct_cells(Screen& screen) {
  // The attribute runs from 1 to 251 and the character steps by 7 modulo 256, so neighbours differ
  // in both.
  for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k)
    screen.cells[k] = Cell{static_cast<std::uint8_t>(k * 7 + 1), static_cast<std::uint8_t>(k % 251 + 1)};
}

void ScriptedKeys::push_text(const char* text) {
  for (; *text != '\0'; ++text) push(ascii_key(*text));
}

KeyStroke ScriptedKeys::next_key() {
  if (keys_.empty()) throw std::runtime_error("ScriptedKeys: the script ran out of keys");
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

KeyStroke ScriptedKeys::peek_key_within(int max_ms) {
  // A limit of 0 is a mere look: it is not counted and gives an empty key when the script has run
  // out.
  if (max_ms > 0) ++waits;
  if (keys_.empty() && max_ms > 0)
    throw std::runtime_error("ScriptedKeys: waited for a key the script does not have");
  return keys_.empty() ? KeyStroke{} : keys_.front();
}

}  // namespace velmo::testing
