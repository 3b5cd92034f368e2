/*
 * Each call reads the system clock anew and lets localtime_r split it into a caller-owned tm, so
 * no state is shared.
 */
#include "host/unix/system_clock.h"

#include <sys/time.h>

#include <ctime>

namespace velmo {

// tm counts years from 1900 and months from 0, so 124 and 0 come out as 2024 and 1.
void SystemClock::date(int& year, int& month, int& day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

// Division truncates the microseconds: 987654 gives 98, never 100.
void SystemClock::time(int& hour, int& minute, int& second, int& hundredths) {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  hundredths = static_cast<int>(now.tv_usec / 10000);
}

}  // namespace velmo
