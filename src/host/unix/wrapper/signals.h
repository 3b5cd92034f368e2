// Signals reach the relay as flags: the handlers only set them, and the relay's
// wait (ppoll with these signals unblocked) returns so that the loop acts on them.
//
// Every signal whose default action would end velmo is taken this way (or
// ignored), so that velmo always ends through its own way out: COMMAND hung
// up, the outer terminal put back. Then it ends as the
// signal would have ended it (end_by_signal).
#pragma once

#include <signal.h>

namespace velmo {

struct SignalFlags {
  bool resized = false;
  bool child_changed = false;
  bool continued = false;  // fg after a stop: the shell has had the terminal meanwhile
  int terminate = 0;  // the first signal that asked velmo to end, 0 for none
};

// Installs the handlers and blocks the signals outside ppoll; returns the mask to wait with.
sigset_t install_signal_handlers();
// Takes and clears the flags raised since the last call.
SignalFlags take_signal_flags();
// Ends the process by sig with its default action (after the cleanup is done).
[[noreturn]] void end_by_signal(int sig);

}  // namespace velmo
