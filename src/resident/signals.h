// Signals reach the relay as flags: the handlers only set them, and the relay's
// wait (ppoll with these signals unblocked) returns so that the loop acts on them.
#pragma once

#include <signal.h>

namespace velmo {

struct SignalFlags {
  bool resized = false;
  bool child_changed = false;
  bool terminate = false;
};

// Installs the handlers and blocks the signals outside ppoll; returns the mask to wait with.
sigset_t install_signal_handlers();
// Takes and clears the flags raised since the last call.
SignalFlags take_signal_flags();

}  // namespace velmo
