/*
 * Sorts a host call's errno into the few codes the device-error box knows, and asks the user only
 * about those. The order of the tests in device_error_code decides which code wins.
 */
#include "io/device_errors.h"

#include <cerrno>

namespace velmo {

namespace {

constexpr int WRITE_PROTECTED = 0;
constexpr int NOT_READY = 2;
constexpr int WRITE_FAULT = 10;

bool disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool medium_missing(int error) {
#ifdef ENOMEDIUM
  if (error == ENOMEDIUM) return true;
#endif
  return error == ENXIO || error == ENODEV;
}

}  // namespace

int device_error_code(int error, bool during_transfer) {
  if (error == EROFS) return WRITE_PROTECTED;
  if (medium_missing(error)) return NOT_READY;
  if (error == EIO) return WRITE_FAULT;
  // The stage matters: EACCES gives 10 in the middle of a transfer, but NOT_A_DEVICE_ERROR from an
  // open.
  if (during_transfer && !disk_full(error)) return WRITE_FAULT;
  return NOT_A_DEVICE_ERROR;
}

bool retry_after_failure(DeviceErrorPrompt& prompt, char drive, int error, bool during_transfer) {
  const int code = device_error_code(error, during_transfer);
  // Returns without calling the prompt, so the user sees no box.
  if (code == NOT_A_DEVICE_ERROR) return false;
  return prompt.critical_error_handler(DeviceError{true, drive, code});
}

}  // namespace velmo
