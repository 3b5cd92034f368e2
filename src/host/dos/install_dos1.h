// At installation, what the pop-up must know of the DOS below it. Start-up
// code: not kept in the resident program, like the warning text.
#pragma once
#include <cstdint>

#include "host/dos/dos_stack_save.h"

namespace velmo {

// Function 30h's major version: DOS 1.x answers 0.
std::uint8_t dos_major_version();

// The scan of the DOS function handler for its stack save words; shows the
// warning when the handler is not the one expected, and gives 0:0 then.
FarPointer find_dos_stack_save();

// The version, and on DOS 1.x the stack save words; gives the major version.
std::uint8_t find_dos_provisions(DosSaveArea& dos);

}  // namespace velmo
