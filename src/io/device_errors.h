// Which failures of the host's file calls are put to the user in the error box.
#pragma once

#include "io/device_error_prompt.h"
#include "io/file_store.h"

namespace velmo {

inline constexpr int NOT_A_DEVICE_ERROR = -1;

// The box's code for a failed call: a write-protected medium 0, a drive not
// ready 2, a device fault, and any other failure of a transfer already under
// way, 10. Everything else (no such file, no access, a full disk) is the
// operation's own failure and gets NOT_A_DEVICE_ERROR.
int device_error_code(FileError error, bool during_transfer);

// Puts a failed call to the user when it is a device failure: true when the
// answer was Retry. A failure of any other kind is never retried.
bool retry_after_failure(DeviceErrorPrompt& prompt, char drive, FileError error, bool during_transfer);

}  // namespace velmo
