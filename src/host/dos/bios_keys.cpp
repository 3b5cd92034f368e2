/*
 * Shows the pop-up's screen, then asks BIOS interrupt 16h for a key and splits its word into low
 * and high byte.
 */
#include "host/dos/bios_keys.h"

#include "host/dos/dos_calls.h"

namespace velmo {

namespace {

KeyStroke stroke_of(std::uint16_t word) {
  return KeyStroke{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
}

}  // namespace

KeyStroke BiosKeys::next_key() {
  display_.show(screen_);
  Registers r;
  r.ax = 0x0000;
  interrupt<0x16>(r);
  return stroke_of(r.ax);
}

KeyStroke BiosKeys::peek_key() {
  display_.show(screen_);
  Registers r;
  r.ax = 0x0100;
  interrupt<0x16>(r);
  // A set zero flag means no key waits, answered as an empty stroke.
  return r.zero ? KeyStroke{} : stroke_of(r.ax);
}

}  // namespace velmo
