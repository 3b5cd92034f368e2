/*
 * Passes each request straight to the Clock's virtual functions, which fill the caller's
 * references.
 */
#include "console/clock.h"

namespace velmo {

void get_date(Clock& clock, int& year, int& month, int& day) { clock.date(year, month, day); }

void get_time(Clock& clock, int& hour, int& minute, int& second, int& hundredths) {
  clock.time(hour, minute, second, hundredths);
}

}  // namespace velmo
