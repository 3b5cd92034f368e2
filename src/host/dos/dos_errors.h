// What a failed DOS call means to the file layer.
#pragma once
#include <cstdint>

#include "io/file_store.h"

namespace velmo {

// The critical error that the pop-up's handler answered during the last
// call (and forgets it), or None when there was none.
FileError take_critical_error();

// What a call that failed with a DOS error code means, unless a critical
// error stands behind it.
FileError dos_file_error(std::uint16_t dos_error);

}  // namespace velmo
