#include "host/dos/dos_errors.h"

#include "host/dos/dos_calls.h"

namespace velmo {

// The critical-error handler's codes: 0 a write-protected disk, 2 a drive
// not ready; every other one is the device's own fault.
FileError take_critical_error() {
  const std::uint16_t critical = velmo_critical_code;
  velmo_critical_code = 0xFFFF;
  if (critical == 0xFFFF) return FileError::None;
  if (critical == 0) return FileError::ReadOnly;
  if (critical == 2) return FileError::NotReady;
  return FileError::DeviceFault;
}

FileError dos_file_error(std::uint16_t dos_error) {
  if (const FileError critical = take_critical_error(); critical != FileError::None) return critical;
  switch (dos_error) {
    case 2:    // file not found
    case 3:    // path not found
    case 18: return FileError::NotFound;  // no more files
    case 4: return FileError::Other;      // too many open files
    case 5: return FileError::Denied;
    case 19: return FileError::ReadOnly;
    case 21: return FileError::NotReady;
    case 39: return FileError::NoSpace;
    default: return FileError::DeviceFault;
  }
}

}  // namespace velmo
