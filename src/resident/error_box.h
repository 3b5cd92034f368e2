// The device-error box: disk and printer failures put to the user as Retry or Abort.
#pragma once

#include <array>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/window.h"
#include "io/device_error_prompt.h"

namespace velmo {

// Lives for one pop-up (handler_depth) and for one operation (error_abort_flag).
struct ErrorState {
  int error_abort_flag = 0;  // raised by Abort; every further failure of the operation is ignored
  int handler_depth = 0;     // nesting of install/remove_error_handler
};

// The box as it is shown at rows 8-13, columns 25-54; while it is shown, the
// image holds what it covers.
inline constexpr int ERROR_BOX_TOP = 8;
inline constexpr int ERROR_BOX_LEFT = 25;
using ErrorBoxImage = WindowImage<6, 30>;
// The double frame round 4 blank rows, every cell black on light grey.
ErrorBoxImage make_error_box();

inline constexpr int ERROR_MESSAGE_LENGTH = 23;
// The messages for the codes 0-13, each ERROR_MESSAGE_LENGTH characters.
extern const std::array<const char*, 14> error_message_table;
// The message the box shows for a code; a code without one of its own gets a
// general message, never a read past the table.
const char* error_message(int code);

// The nesting pairs: the box is in force while at least one error-handler pair
// is open. install_error_handler clears error_abort_flag.
void install_error_handler(ErrorState& errors);
void remove_error_handler(ErrorState& errors);
bool error_handler_installed(const ErrorState& errors);

// The box of one pop-up: drawn over its screen, answered from its keys.
class ErrorBox final : public DeviceErrorPrompt {
 public:
  ErrorBox(Screen& screen, KeySource& keys, ErrorState& errors, ErrorBoxImage& image)
      : screen_(screen), keys_(keys), errors_(errors), image_(image) {}

  void install_error_handler() override { velmo::install_error_handler(errors_); }
  void remove_error_handler() override { velmo::remove_error_handler(errors_); }
  // Shows the box over the screen and waits for R or A (every other key
  // beeps); the screen under the box comes back. Abort raises error_abort_flag.
  bool critical_error_handler(const DeviceError& error) override;
  void clear_error_abort() override { errors_.error_abort_flag = 0; }

 private:
  Screen& screen_;
  KeySource& keys_;
  ErrorState& errors_;
  ErrorBoxImage& image_;  // while the box is shown, what it covers
};

}  // namespace velmo
