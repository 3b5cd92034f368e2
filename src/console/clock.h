// The local date and time, as the host keeps them.
#pragma once

namespace velmo {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void date(int& year, int& month, int& day) = 0;
  virtual void time(int& hour, int& minute, int& second, int& hundredths) = 0;
};

void get_date(Clock& clock, int& year, int& month, int& day);
void get_time(Clock& clock, int& hour, int& minute, int& second, int& hundredths);

}  // namespace velmo
