// Keys as a PC keyboard BIOS delivers them.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace velmo {

struct KeyStroke {
  std::uint8_t ascii = 0;  // 0 for keys without one (function, cursor, Alt keys)
  std::uint8_t scan = 0;   // never 0 for a real key
  std::uint16_t word() const { return static_cast<std::uint16_t>(scan << 8 | ascii); }
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Where the pop-up's keys come from, and the one point where what it drew
// reaches the user. Contract of every read (next_key, peek_key,
// peek_key_within):
// - It presents the Screen first: whatever the core drew since the last read
//   is shown before the read waits or looks, so a core routine draws and then
//   reads, and never shows anything otherwise.
// - It may not return: a host whose pop-up must end meanwhile (the Unix host on
//   a signal or a hang-up) unwinds with an exception of its own through the
//   core's frames to its pop-up entry, which ends the pop-up there. Nothing in
//   the core catches it or needs to: the core allocates nothing and holds no
//   lock across a read.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key and takes it.
  virtual KeyStroke next_key() = 0;
  // Looks at the next key without taking it; a zero word when none is waiting.
  virtual KeyStroke peek_key() = 0;
  // The same, but waits up to max_ms for a key to arrive first, so that a caller
  // waiting for a key costs nothing meanwhile. A source that cannot wait only looks.
  virtual KeyStroke peek_key_within(int max_ms) {
    (void)max_ms;
    return peek_key();
  }
};

// How long one look of wait_until_key_waiting waits before it looks again.
inline constexpr int KEY_WAIT_SLICE_MS = 5000;

// Stores the ASCII code (or the scan code of a key without one) in code; returns the
// scan code for a key with an ASCII code, 0 for a key without.
std::uint16_t read_key(KeySource& keys, std::uint8_t& code);
// The waiting key's word, 0 when none; the key stays waiting.
std::uint16_t key_waiting(KeySource& keys);
// Returns once a key is waiting; the key stays waiting.
void wait_until_key_waiting(KeySource& keys);
// Hides the cursor, then 1 for Y/y, 0 for N/n; every other key beeps.
int ask_yes_no(Screen& screen, KeySource& keys);

}  // namespace velmo
