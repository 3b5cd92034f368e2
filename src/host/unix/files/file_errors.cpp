#include "host/unix/files/file_errors.h"

#include <cerrno>

namespace velmo {

FileError file_error(int error) {
  switch (error) {
    case 0: return FileError::None;
    case ENOENT:
    case ENOTDIR: return FileError::NotFound;
    case EACCES:
    case EPERM: return FileError::Denied;
    case ENOSPC:
    case EDQUOT: return FileError::NoSpace;
    case EFBIG: return FileError::TooLarge;
    case EROFS: return FileError::ReadOnly;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ENXIO:
    case ENODEV: return FileError::NotReady;
    case EIO: return FileError::DeviceFault;
    case ENOSYS: return FileError::Unsupported;
    default: return FileError::Other;
  }
}

HostResult failed(int error) { return HostResult{0, error != 0 ? file_error(error) : FileError::DeviceFault}; }

}  // namespace velmo
