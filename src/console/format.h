// Decimal formatting into caller buffers; size counts the terminator.
#pragma once

#include <cstdint>

namespace velmo {

int format_uint(char* buffer, std::uint16_t value, int size);
int format_int(char* buffer, std::int16_t value, int size);

}  // namespace velmo
