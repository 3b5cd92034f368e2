/*
 * Turns 16-bit integers into decimal text by peeling digits off the low end and copying them back
 * in reverse, so zero still yields "0". Signed values become a sign followed by the unsigned
 * conversion of their magnitude.
 */
#include "console/format.h"

namespace velmo {

int format_uint(char* buffer, std::uint16_t value, int size) {
  buffer[0] = '\0';
  if (size < 2) return 0;
  char digits[6];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  } while (value != 0);
  if (count > size - 1) count = size - 1;  // keep the low-order digits
  for (int k = 0; k < count; ++k) buffer[k] = digits[count - 1 - k];
  buffer[count] = '\0';
  return count;
}

int format_int(char* buffer, std::int16_t value, int size) {
  buffer[0] = '\0';
  if (size < 2) return 0;
  int sign = 0;
  std::uint16_t magnitude = static_cast<std::uint16_t>(value);
  if (value < 0) {
    if (size < 3) return 0;
    buffer[0] = '-';
    buffer[1] = '\0';
    // Negating as int keeps -32768 in range: it becomes 32768, which fits the unsigned magnitude.
    magnitude = static_cast<std::uint16_t>(-static_cast<int>(value));
    sign = 1;
  }
  return sign + format_uint(buffer + sign, magnitude, size - sign - 1);
}

}  // namespace velmo
