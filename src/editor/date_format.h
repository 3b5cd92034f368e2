// Dates and the time of day as the list shows and stores them.
#pragma once

#include "console/clock.h"

namespace velmo {

enum DateStyle : int {
  DATE_MONTH_DAY = 0,  // MM/DD, the form kept in a task record; the year is not used
  DATE_LONG = 1,       // "December 21, 1986"
};

// Writes the date in the style and returns the text's length.
int format_date(int style, char* buffer, int year, int month, int day);
// Writes the English name of the weekday of a Gregorian date, returns its length.
int weekday_name(char* buffer, int year, int month, int day);
// Writes the time of day as HH:MM, the hour blank-led below 10 (" 9:05").
void format_clock_time(Clock& clock, char* buffer);

inline constexpr int LONGEST_LONG_DATE = 18;  // "September 30, 1986"
inline constexpr int LONGEST_WEEKDAY = 9;     // "Wednesday"

}  // namespace velmo
