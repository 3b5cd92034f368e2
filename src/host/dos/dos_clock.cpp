/*
 * Asks DOS for date and time through functions 2Ah and 2Ch, which pack two values into one
 * register, high byte and low byte.
 */
#include "host/dos/dos_clock.h"

#include "host/dos/dos_calls.h"

namespace velmo {

void DosClock::date(int& year, int& month, int& day) {
  Registers r;
  r.ax = 0x2A00;
  dos(r);
  year = r.cx;
  month = r.dx >> 8;
  day = r.dx & 0xFF;
}

void DosClock::time(int& hour, int& minute, int& second, int& hundredths) {
  Registers r;
  r.ax = 0x2C00;
  dos(r);
  hour = r.cx >> 8;
  minute = r.cx & 0xFF;
  second = r.dx >> 8;
  hundredths = r.dx & 0xFF;
}

}  // namespace velmo
