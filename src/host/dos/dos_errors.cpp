/*
 * Turns DOS failures into errno values, letting a recorded critical error take precedence over the
 * call's own code.
 */
#include "host/dos/dos_errors.h"

#include <cerrno>

#include "host/dos/dos_calls.h"

namespace velmo {

int take_critical_error() {
  const std::uint16_t critical = velmo_critical_code;
  // Reset on reading, so that one critical error is not reported again for a later call.
  velmo_critical_code = 0xFFFF;
  if (critical == 0xFFFF) return 0;
  if (critical == 0) return EROFS;
  if (critical == 2) return ENXIO;
  return EIO;
}

int dos_errno(std::uint16_t dos_error) {
  if (const int critical = take_critical_error()) return critical;
  switch (dos_error) {
    case 2:
    case 3:
    case 18: return ENOENT;
    case 4: return EMFILE;
    case 5: return EACCES;
    case 19: return EROFS;
    case 21: return ENXIO;
    case 39: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace velmo
