// The numbers of a control sequence's parameters, as the program's output
// and the terminal's answers both write them.
#pragma once

#include <string_view>
#include <vector>

namespace velmo {

// "1;2;3" as {1, 2, 3}; an empty field is 0, and a field's sub-parameters
// (after ':') are left out. Never empty.
std::vector<int> csi_numbers(std::string_view parameters);

}  // namespace velmo
