/*
 * Sorts failed host file calls into those worth asking the user about and those handed straight
 * back to the caller. The prompting function takes its code from the classifying one, and the box
 * is reached only when there is such a code.
 */
#include "io/device_errors.h"

namespace velmo {

namespace {

constexpr int WRITE_PROTECTED = 0;
constexpr int NOT_READY = 2;
constexpr int WRITE_FAULT = 10;

bool out_of_room(FileError error) { return error == FileError::NoSpace || error == FileError::TooLarge; }

}  // namespace

int device_error_code(FileError error, bool during_transfer) {
  if (error == FileError::ReadOnly) return WRITE_PROTECTED;
  if (error == FileError::NotReady) return NOT_READY;
  if (error == FileError::DeviceFault) return WRITE_FAULT;
  // The same error can go either way: Denied gives 10 in mid-transfer but NOT_A_DEVICE_ERROR on an
  // open, and a full disk stays out of the box in both cases.
  if (during_transfer && !out_of_room(error)) return WRITE_FAULT;
  return NOT_A_DEVICE_ERROR;
}

bool retry_after_failure(DeviceErrorPrompt& prompt, char drive, FileError error, bool during_transfer) {
  const int code = device_error_code(error, during_transfer);
  if (code == NOT_A_DEVICE_ERROR) return false;
  return prompt.critical_error_handler(DeviceError{true, drive, code});
}

}  // namespace velmo
