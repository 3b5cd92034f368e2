// SORT (F6): the field chosen on the first list line, and the sort itself, which
// prioritizing runs too. sort_command and sort_task_order are declared with the
// other commands.
#pragma once

#include <cstdint>

#include "commands/commands.h"

namespace velmo {

// Compares two zero-terminated byte strings in code page 437 byte order, the
// byte from counting as to (blank priorities as FFh, so that they sink).
// Negative when a sorts first, zero when equal, positive when b sorts first; a
// prefix sorts before the longer text.
int compare_sort_keys(const char* a, const char* b, std::uint8_t from, std::uint8_t to);

}  // namespace velmo
