/*
 * Builds the pty options that run a benchmarked program inside the scratch directory, and reduces
 * measured durations to fractional milliseconds, a median and a maximum. Both statistics give 0
 * for an empty list, so callers for whom 0 would pass as a good result must check for emptiness
 * themselves.
 */
#include "bench_setup.h"

#include <algorithm>

namespace velmo::bench {

PtyOptions BenchSetup::options(std::vector<std::string> argv, bool emulate) const {
  PtyOptions options;
  options.argv = std::move(argv);
  options.environment = {
      {"HOME", dir.path()},
      {"XDG_RUNTIME_DIR", runtime_dir},
      {"XDG_STATE_HOME", dir / "state"},
      {"TMUX_TMPDIR", runtime_dir},
      {"VELMO_PRINTER", dir / "printer.out"},
      {"SHELL", "/bin/sh"},
      {"LANG", "C.UTF-8"},
  };
  options.unset = {"VELMO_KIT", "TMUX", "COLORTERM", "LC_ALL"};
  options.directory = dir.path();
  options.emulate = emulate;
  options.keep_output = emulate;
  return options;
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  // Sorted values 1, 2, 3, 4 put middle at 2, so the result is (2 + 3) / 2 = 2.5.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double maximum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace velmo::bench
