// What an errno value means to the file layer.
#pragma once

#include "io/file_store.h"

namespace velmo {

FileError file_error(int error);

// A failed call that delivered nothing; an errno of 0 (a call that failed
// without saying why) counts as the device's fault.
HostResult failed(int error);

}  // namespace velmo
