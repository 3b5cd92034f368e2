// The date and time as DOS keeps them.
#pragma once
#include "console/clock.h"

namespace velmo {

class DosClock final : public Clock {
 public:
  void date(int& year, int& month, int& day) override;
  void time(int& hour, int& minute, int& second, int& hundredths) override;
};

}  // namespace velmo
