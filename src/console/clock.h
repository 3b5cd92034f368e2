// The host's local date and time.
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

// The system clock of the host (localtime).
class SystemClock final : public Clock {
 public:
  void date(int& year, int& month, int& day) override;
  void time(int& hour, int& minute, int& second, int& hundredths) override;
};

}  // namespace velmo
