// What the resident process holds over time, read from /proc, and the
// judgement whether that stayed flat.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmo::bench {

struct UsageSample {
  double seconds = 0;  // since the soak started
  long rss_kb = -1;    // VmRSS of /proc/PID/status
  long fds = -1;       // entries of /proc/PID/fd
  int popups = 0;
  long keys = 0;
};

// -1 in a field that could not be read (the process is gone).
UsageSample read_usage(pid_t pid);
// The program file of a process, to show that the right one is measured.
std::string program_of(pid_t pid);

// Flat means: after a warm-up (the first tenth of the samples, at least one),
// the highest value of the last third exceeds the highest of the first third
// by at most `margin`. Maxima rather than single readings, so that one
// sample taken at an unlucky moment neither hides growth nor invents it; a
// leak of any steady rate shows as the last third rising above the first.
struct Flatness {
  bool judged = false;  // enough samples: at least 7
  long first_max = 0, last_max = 0, margin = 0;
  bool flat() const { return judged && last_max <= first_max + margin; }
};
Flatness judge_flatness(const std::vector<long>& values, long margin);

}  // namespace velmo::bench
