// The device-error box: disk and printer failures put to the user as Retry or Abort.
#pragma once

namespace velmo {

struct Popup;

// A failed device call, as the box names it.
struct DeviceError {
  bool disk = true;  // false: a character device (the printer)
  char drive = 'C';  // the drive letter of the title, for a disk
  int code = 0;      // the device's error code: 0 write-protected, 2 not ready, 9 out of paper, 10 write fault, ...
};

// Lives for one pop-up (handler_depth) and for one operation (error_abort_flag).
struct ErrorState {
  int error_abort_flag = 0;  // raised by Abort; every further failure of the operation is ignored
  int handler_depth = 0;     // nesting of install/remove_error_handler
  int break_depth = 0;       // nesting of install/remove_break_handler
};

// The nesting pairs. install_error_handler clears error_abort_flag.
void install_error_handler(Popup& p);
void remove_error_handler(Popup& p);
void install_break_handler(Popup& p);
void remove_break_handler(Popup& p);

// Shows the box over the pop-up's screen and waits for R or A (every other key
// beeps); the screen under the box comes back. True: retry the failed call.
// False: Abort (error_abort_flag raised), or at once, without a box, when the
// flag was already raised during this operation.
bool critical_error_handler(Popup& p, const DeviceError& error);

}  // namespace velmo
