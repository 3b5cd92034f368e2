// What a failed DOS call means to the file layer, as an errno value.
#pragma once
#include <cstdint>

namespace velmo {

// The critical error that the pop-up's handler answered during the last
// call (and forgets it): its errno value, or 0 when there was none.
int take_critical_error();

// The errno value of a call that failed with a DOS error code, unless a
// critical error stands behind it.
int dos_errno(std::uint16_t dos_error);

}  // namespace velmo
