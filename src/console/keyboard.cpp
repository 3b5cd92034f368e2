/*
 * Reduces keystrokes to codes, a wait and a yes/no answer; peeking leaves the key queued, reading
 * takes it.
 */
#include "console/keyboard.h"

#include "console/drawing.h"

namespace velmo {

std::uint16_t read_key(KeySource& keys, std::uint8_t& code) {
  KeyStroke key = keys.next_key();
  if (key.ascii != 0) {
    code = key.ascii;
    return key.scan;
  }
  // F1 gives code 3B and returns 0; ';' also gives 3B but returns its scan code, 27.
  code = key.scan;
  return 0;
}

std::uint16_t key_waiting(KeySource& keys) { return keys.peek_key().word(); }

void wait_until_key_waiting(KeySource& keys) {
  while (keys.peek_key_within(KEY_WAIT_SLICE_MS).word() == 0) {
  }
}

int ask_yes_no(Screen& screen, KeySource& keys) {
  hide_cursor(screen);
  for (;;) {
    KeyStroke key = keys.next_key();
    if (key.ascii == 'Y' || key.ascii == 'y') return 1;
    if (key.ascii == 'N' || key.ascii == 'n') return 0;
    beep(screen);
  }
}

}  // namespace velmo
