/*
 * Compares the date, weekday and clock-time formatters with tables of expected text. Each date
 * goes through both styles and the weekday in turn, with the returned length checked as well as
 * the characters; each time is set on a fixed clock, so the real one plays no part.
 */
#include "editor/date_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/memory_console.h"

namespace velmo {
namespace {

TEST(FormatDate, BothStylesAndTheWeekdayAcrossTheCalendar) {
  // 2000 and 2024 have a 29 February and 1900 has none, so dividing the year by four is not
  // enough; the weekdays must also hold on both sides of 1970.
  const struct {
    int year, month, day;
    const char* month_day;
    const char* long_date;
    const char* weekday;
  } cases[] = {
      {1986, 12, 21, "12/21", "December 21, 1986", "Sunday"},
      {1986, 5, 4, "05/04", "May 4, 1986", "Sunday"},
      {1986, 9, 30, "09/30", "September 30, 1986", "Tuesday"},
      {1987, 9, 30, "09/30", "September 30, 1987", "Wednesday"},
      {1900, 2, 28, "02/28", "February 28, 1900", "Wednesday"},
      {1900, 3, 1, "03/01", "March 1, 1900", "Thursday"},  // 1900 has no 29 February
      {2000, 2, 29, "02/29", "February 29, 2000", "Tuesday"},
      {2000, 3, 1, "03/01", "March 1, 2000", "Wednesday"},
      {2024, 2, 29, "02/29", "February 29, 2024", "Thursday"},
      {1969, 12, 31, "12/31", "December 31, 1969", "Wednesday"},
      {1970, 1, 1, "01/01", "January 1, 1970", "Thursday"},
      {1899, 12, 31, "12/31", "December 31, 1899", "Sunday"},
      {1601, 1, 1, "01/01", "January 1, 1601", "Monday"},
      {2100, 3, 1, "03/01", "March 1, 2100", "Monday"},
      {1988, 1, 2, "01/02", "January 2, 1988", "Saturday"},
      {1988, 6, 10, "06/10", "June 10, 1988", "Friday"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.long_date);
    // The buffer is reused without clearing, so each result has to end itself: "Sunday" is written
    // over "December 21, 1986".
    char text[32];
    EXPECT_EQ(format_date(DATE_MONTH_DAY, text, c.year, c.month, c.day), 5);
    EXPECT_STREQ(text, c.month_day);
    EXPECT_EQ(format_date(DATE_LONG, text, c.year, c.month, c.day),
              static_cast<int>(std::strlen(c.long_date)));
    EXPECT_STREQ(text, c.long_date);
    EXPECT_EQ(weekday_name(text, c.year, c.month, c.day),
              static_cast<int>(std::strlen(c.weekday)));
    EXPECT_STREQ(text, c.weekday);
  }
}

TEST(FormatClockTime, HourBlankLedMinutesZeroLed) {
  const struct {
    int hour, minute;
    const char* expected;
  } cases[] = {
      {9, 5, " 9:05"}, {0, 0, " 0:00"}, {10, 7, "10:07"}, {23, 59, "23:59"}, {12, 30, "12:30"},
  };
  for (const auto& c : cases) {
    testing::FixedClock clock;
    clock.hour = c.hour, clock.minute = c.minute;
    // Six bytes hold five characters and the NUL; the x filling exposes a leading blank that was
    // skipped instead of written.
    char text[6] = "xxxxx";
    format_clock_time(clock, text);
    EXPECT_STREQ(text, c.expected);
  }
}

}  // namespace
}  // namespace velmo
