// The editor's key loop: one key at a time, each routed to its handler, until the
// pop-up ends.
#pragma once

#include <cstdint>

namespace velmo {

struct Popup;

using KeyHandler = void (*)(Popup&);

// Reads and handles keys until a handler has handed the pop-up back to the kernel.
void run_key_loop(Popup& p);
// One turn of the loop: the redraw flags cleared, a key read into last_key and
// its handler run by run_key_handler.
void handle_next_key(Popup& p);
// A handler, then, while the pop-up lasts, refresh_step.
void run_key_handler(Popup& p, KeyHandler handler);

// The handler for a key: code is what last_key holds (the ASCII code, or the
// scan code of a key without one) and has_ascii tells which of the two it is.
KeyHandler key_handler(const Popup& p, bool has_ascii, std::uint8_t code);

// A key that does nothing here: the bell. The key loop's refresh_step then
// leaves the screen as it was.
void refuse_key(Popup& p);

}  // namespace velmo
