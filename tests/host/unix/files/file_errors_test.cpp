// The Unix host's errors as the error box sees them: a device's failures ask
// Retry or Abort, a missing file, a refusal or a full disk never do.
#include <cerrno>
#include <gtest/gtest.h>

#include "host/unix/files/file_errors.h"
#include "io/device_errors.h"

namespace velmo::testing {
namespace {

TEST(FileErrors, OnlyTheDevicesFailuresReachTheErrorBox) {
  const struct {
    int error;
    int on_open;         // the box's code when an open fails so
    int during_transfer;  // and when a read or write already under way does
  } cases[] = {
      {EROFS, 0, 0},
      {ENXIO, 2, 2},
      {ENODEV, 2, 2},
#ifdef ENOMEDIUM
      {ENOMEDIUM, 2, 2},
#endif
      {EIO, 10, 10},
      {0, 10, 10},  // a call that failed without saying why
      {ENOENT, NOT_A_DEVICE_ERROR, 10},
      {EACCES, NOT_A_DEVICE_ERROR, 10},
      {EBADF, NOT_A_DEVICE_ERROR, 10},
      {ENOSPC, NOT_A_DEVICE_ERROR, NOT_A_DEVICE_ERROR},
      {EDQUOT, NOT_A_DEVICE_ERROR, NOT_A_DEVICE_ERROR},
      {EFBIG, NOT_A_DEVICE_ERROR, NOT_A_DEVICE_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const FileError kind = failed(c.error).error;
    EXPECT_EQ(device_error_code(kind, false), c.on_open);
    EXPECT_EQ(device_error_code(kind, true), c.during_transfer);
  }
}

}  // namespace
}  // namespace velmo::testing
