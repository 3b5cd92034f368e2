// How fast `cat` of a large file reaches the terminal: through velmo, through
// tmux, and with nothing in between, each on the same pseudo-terminal drained
// as fast as it can be read.
#pragma once

#include <string>
#include <vector>

#include "bench_setup.h"

namespace velmo::bench {

struct RelayResult {
  std::string name;
  std::vector<double> mb_per_s;  // one per repeat
  std::string error;             // empty when every run finished as it should
  double best() const;
  double median_rate() const;
};

// `megabytes` of text lines, some in SGR colours; returns the file's path.
std::string make_text_file(const BenchSetup& setup, int megabytes);

// The same size of colour full screens on the alternate screen.
std::string make_alternate_screen_file(const BenchSetup& setup, int megabytes);

// Runs unwrapped, velmo, tmux and dtach in turn, `repeats` rounds.
std::vector<RelayResult> measure_relays(const BenchSetup& setup, const std::string& file,
                                        int repeats);

}  // namespace velmo::bench
