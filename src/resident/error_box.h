// The device-error box: disk and printer failures put to the user as Retry or Abort.
#pragma once

#include <array>

#include "console/window.h"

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

// The box as it is shown at rows 8-13, columns 25-54; while it is shown, the
// image holds what it covers.
inline constexpr int ERROR_BOX_TOP = 8;
inline constexpr int ERROR_BOX_LEFT = 25;
using ErrorBoxImage = WindowImage<6, 30>;
// The double frame round 4 blank rows, every cell black on light grey.
ErrorBoxImage make_error_box();

inline constexpr int ERROR_MESSAGE_LENGTH = 23;
inline constexpr int PRINTER_OFFLINE = 13;  // the code every printer failure but out of paper shows
// The messages for the codes 0-13, each ERROR_MESSAGE_LENGTH characters.
extern const std::array<const char*, 14> error_message_table;
// The message the box shows for a code; a code without one of its own gets a
// general message, never a read past the table.
const char* error_message(int code);

// The nesting pairs: the box is in force while at least one error-handler pair
// is open. install_error_handler clears error_abort_flag. On this host the
// break pair only nests: the pop-up's terminal is in raw mode, so Ctrl-C and
// Ctrl-Break arrive as keys and can end no program.
void install_error_handler(Popup& p);
void remove_error_handler(Popup& p);
void install_break_handler(Popup& p);
void remove_break_handler(Popup& p);
bool error_handler_installed(const Popup& p);

// Shows the box over the pop-up's screen and waits for R or A (every other key
// beeps); the screen under the box comes back. True: retry the failed call.
// False: Abort (error_abort_flag raised), or at once, without a box, when the
// flag was already raised during this operation or no handler is installed.
bool critical_error_handler(Popup& p, const DeviceError& error);

}  // namespace velmo
