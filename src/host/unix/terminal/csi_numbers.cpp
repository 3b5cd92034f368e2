/*
 * Splits a parameter string at semicolons into integers, one per field.
 */
#include "host/unix/terminal/csi_numbers.h"

#include <charconv>

namespace velmo {

std::vector<int> csi_numbers(std::string_view parameters) {
  std::vector<int> values;
  std::size_t start = 0;
  // With <=, an empty last field still counts: "1;" gives {1, 0} and "" gives {0}.
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    int value = 0;
    std::from_chars(parameters.data() + start, parameters.data() + end, value);  // stops at a ':'
    values.push_back(value);
    start = end + 1;
  }
  return values;
}

}  // namespace velmo
