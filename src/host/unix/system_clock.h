// The Unix host's local date and time.
#pragma once

#include "console/clock.h"

namespace velmo {

// localtime, to the hundredth of a second that gettimeofday gives.
class SystemClock final : public Clock {
 public:
  void date(int& year, int& month, int& day) override;
  void time(int& hour, int& minute, int& second, int& hundredths) override;
};

}  // namespace velmo
