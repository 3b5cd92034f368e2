// Priorities: the rule every typed priority character obeys, and the guided
// passes of F4 that give every task its letter, digit and letter in turn.
#pragma once

#include <cstdint>

namespace velmo {

struct Popup;

// The character stored for one typed at priority position 0-2 (screen column
// 10-12): taken as it is, converted to the position's case, or 0 when refused.
std::uint8_t checked_priority_character(int position, std::uint8_t character);
// The message that names what a position takes.
const char* priority_rule_message(int position);

// A character typed into the priority field, in editing and in prioritizing mode.
void type_priority_character(Popup& p, std::uint8_t character);
// F4: offers to erase the priorities, then starts the first pass.
void prioritize_command(Popup& p);

}  // namespace velmo
