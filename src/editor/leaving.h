// Leaving the list with Esc or the pop-up key.
#pragma once

namespace velmo {

struct Popup;

// The Esc and pop-up key handler: ends prioritizing or marking mode, or, in
// editing mode, offers to save unsaved changes and ends the pop-up.
void leave_list(Popup& p);

}  // namespace velmo
