// Leaving the list with Esc or the pop-up key.
#pragma once

namespace velmo {

struct Popup;

// The Esc and pop-up key handler.
void leave_list(Popup& p);

}  // namespace velmo
