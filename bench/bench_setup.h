// What every measurement shares: a scratch directory that holds HOME, the
// runtime directory, the printer sink and the test data, and the numbers.
#pragma once

#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace velmo::bench {

using testing::Clock;
using testing::PtyHarness;
using testing::PtyOptions;

struct BenchSetup {
  std::string velmo = VELMO_BINARY;
  testing::TempDir dir;
  std::string runtime_dir = dir.make_dir("run", 0700);

  // `argv` in an 80x25 pty, in the scratch surroundings, with nothing of a
  // velmo or tmux the benchmark itself may be running under.
  PtyOptions options(std::vector<std::string> argv, bool emulate) const;
};

double milliseconds(Clock::duration d);
double median(std::vector<double> values);
double maximum(const std::vector<double>& values);

}  // namespace velmo::bench
