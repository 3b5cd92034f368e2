// The program velmo wraps during the soak (its COMMAND): a writer of mixed
// output that takes its orders from lines typed on its terminal, so that the
// soak decides when a burst runs and when the list pops up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::bench {

// Runs until the soak types QUIT_COMMAND; returns the exit status, which velmo
// passes on. Bursts last `burst_ms` and are drawn from `seed` and their number.
int run_soak_output(unsigned seed, int burst_ms);

// What the soak types to start burst `n` (the leading CR ends any line that
// the terminal's answers to queries in the stream may have begun).
std::string burst_command(int n);
inline constexpr char QUIT_COMMAND[] = "\rquit\r";

// After burst `n`, the safe part of the stream: lines "tick n k" with k
// counting up. The highest k of burst n on a screen row, if any.
std::optional<long> tick_on_row(std::string_view row, int n);

}  // namespace velmo::bench
