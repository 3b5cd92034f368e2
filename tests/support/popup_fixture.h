// What a pop-up run in-process needs when nothing is to be seen of the host
// (benchmarks, fuzz targets): a fixed day and a kernel with nothing to hand
// back to.
#pragma once

#include "console/clock.h"
#include "editor/popup.h"

namespace velmo::testing {

class DayClock final : public Clock {
 public:
  void date(int& y, int& m, int& d) override { y = 1986, m = 12, d = 21; }
  void time(int& h, int& m, int& s, int& c) override { h = 9, m = 5, s = 0, c = 0; }
};

class IdleKernel final : public Kernel {
 public:
  void save_interrupted() override {}
  void resume_interrupted() override {}
  void resume_with_hotkey() override {}
};

}  // namespace velmo::testing
