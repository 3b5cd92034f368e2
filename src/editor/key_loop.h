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
// the handler the commands' bindings give it run by run_key_handler.
void handle_next_key(Popup& p);
// A handler, then, while the pop-up lasts, refresh_step.
void run_key_handler(Popup& p, KeyHandler handler);

// A key that does nothing here: the bell. The key loop's refresh_step then
// leaves the screen as it was.
void refuse_key(Popup& p);

}  // namespace velmo
