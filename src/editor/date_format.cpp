/*
 * Builds date, weekday and clock texts in caller buffers, which must hold the whole text and its
 * terminator. Long dates are pieced together from a month name and formatted numbers, while MM/DD
 * and the clock use fixed two-digit places. The weekday comes from arithmetic on the date alone.
 */
#include "editor/date_format.h"

#include <array>
#include <cassert>

#include "console/format.h"
#include "console/strings.h"

namespace velmo {

namespace {

constexpr std::array<const char*, 12> month_names{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr std::array<const char*, 7> weekday_names{
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Two digits with a leading zero.
char* put_two_digits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// 0 = Sunday. Counting from March makes the leap day the last day of its year,
// so one table of month offsets serves every year.
int day_of_week(int year, int month, int day) {
  // December 21, 1986: 1986 + 496 - 19 + 4 + 4 + 21 = 2492, which 7 divides evenly, so Sunday.
  static constexpr std::array<int, 12> month_offset{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + month_offset[month - 1] + day) % 7;
}

}  // namespace

int format_date(int style, char* buffer, int year, int month, int day) {
  if (style == DATE_MONTH_DAY) {
    char* out = put_two_digits(buffer, month);
    *out++ = '/';
    out = put_two_digits(out, day);
    *out = '\0';
    return 5;
  }
  // Guards the month_names index; the MM/DD style has already returned and looks nothing up.
  assert(month >= 1 && month <= 12);
  char number[6];
  str_copy(buffer, month_names[month - 1]);
  str_append(buffer, " ");
  format_int(number, static_cast<std::int16_t>(day), 4);
  str_append(buffer, number);
  str_append(buffer, ", ");
  format_int(number, static_cast<std::int16_t>(year), 6);
  str_append(buffer, number);
  return str_length(buffer);
}

int weekday_name(char* buffer, int year, int month, int day) {
  // A year of at least 1 keeps the weekday sum from going negative in January and February, when
  // day_of_week counts the year before.
  assert(year >= 1 && month >= 1 && month <= 12);
  str_copy(buffer, weekday_names[day_of_week(year, month, day)]);
  return str_length(buffer);
}

void format_clock_time(Clock& clock, char* buffer) {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  get_time(clock, hour, minute, second, hundredths);
  put_two_digits(buffer, hour);
  // Only the tens place is blanked, so midnight reads " 0:00".
  if (buffer[0] == '0') buffer[0] = ' ';
  buffer[2] = ':';
  put_two_digits(buffer + 3, minute);
  buffer[5] = '\0';
}

}  // namespace velmo
