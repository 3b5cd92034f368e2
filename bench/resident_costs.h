// What a wrapper costs while it waits and while it relays keys: velmo beside
// tmux and dtach (and, for key echo, nothing at all), in interleaved rounds.
#pragma once

#include <string>
#include <vector>

#include "bench_setup.h"

namespace velmo::bench {

// One contender's figures, one entry per round.
struct ResidentCosts {
  std::string name;
  std::vector<double> idle_rss_kib, idle_dirty_kib;    // at the prompt, before any output
  std::vector<double> flood_rss_kib, flood_dirty_kib;  // after the flood, once quiet
  std::vector<double> popup_flood_dirty_kib;           // velmo: the flood with the list open, then closed
  std::vector<double> wakeups_prompt;                  // per 5 s, each idle state
  std::vector<double> wakeups_list, wakeups_time, wakeups_refused;  // velmo only
  std::vector<double> echo_us;                         // every key's echo, all rounds
  std::vector<double> startup_ms;                      // velmo: start to the banner, every start
  std::string error;
};

// `file` is the flood; `rounds` rounds of every contender in turn.
std::vector<ResidentCosts> measure_resident_costs(const BenchSetup& setup, const std::string& file,
                                                  int rounds, int echo_keys);

// The wrapper around `command` for each contender ("unwrapped" runs it bare).
std::vector<std::string> wrapped(const BenchSetup& setup, const std::string& contender,
                                 const std::string& command);

}  // namespace velmo::bench
