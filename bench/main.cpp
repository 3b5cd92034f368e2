// velmo_bench: how quickly the list comes up, and how much velmo slows down a
// program that writes a lot. See bench/README.md.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hotkey_latency.h"
#include "relay_throughput.h"
#include "resident_costs.h"

namespace velmo::bench {
namespace {

// What one run measures and how often. read_settings overwrites these defaults, and main copies
// `velmo` into the BenchSetup that the measurements share.
struct Settings {
  int popups = 50;
  int megabytes = 100;
  int repeats = 5;
  int cost_rounds = 3;
  int echo_keys = 200;
  bool hotkey = true;
  bool throughput = true;
  bool costs = true;
  std::string velmo = VELMO_BINARY;
};

const char USAGE[] =
    "usage: velmo_bench [--popups N] [--megabytes N] [--repeats N] [--cost-rounds N]\n"
    "                   [--echo-keys N] [--only hotkey|throughput|costs] [--velmo PATH]\n";

// Takes the words strictly in pairs, an option and its value, so an option at the very end without
// a value fails, as does an unknown one. When an option is repeated, the last value wins. On
// false, main prints the usage and exits with 2.
bool read_settings(int argc, char** argv, Settings& s) {
  for (int k = 1; k < argc; ++k) {
    std::string word = argv[k];
    const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
    if (value == nullptr) return false;
    // Steps over the value; the loop's own ++k then reaches the next option.
    ++k;
    if (word == "--popups") s.popups = std::atoi(value);
    else if (word == "--megabytes") s.megabytes = std::atoi(value);
    else if (word == "--repeats") s.repeats = std::atoi(value);
    else if (word == "--velmo") s.velmo = value;
    else if (word == "--cost-rounds") s.cost_rounds = std::atoi(value);
    else if (word == "--echo-keys") s.echo_keys = std::atoi(value);
    else if (word == "--only") {
      // All three switches are set from the one word, so `--only costs` turns the other two off,
      // and an unknown word leaves none on and is refused.
      s.hotkey = std::strcmp(value, "hotkey") == 0;
      s.throughput = std::strcmp(value, "throughput") == 0;
      s.costs = std::strcmp(value, "costs") == 0;
      if (!s.hotkey && !s.throughput && !s.costs) return false;
    } else return false;
  }
  // atoi gives 0 for text that does not start with a number, so `--popups abc` is turned down here
  // too. A positive pop-up count also matters to report_hotkey, which takes the front of the
  // sample lists.
  return s.popups > 0 && s.megabytes > 0 && s.repeats > 0 && s.cost_rounds > 0 && s.echo_keys > 0;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Goals: a complete first frame in at most 8 KB and under 1 ms.
bool report_hotkey(const HotkeyResult& r) {
  std::printf("== Alt-T to the complete first frame (80x25, %zu pop-ups)\n", r.samples.size());
  // The calls to front() further down rely on this return: measure_hotkey sets ok only after every
  // run has stored its sample.
  if (!r.ok) {
    std::printf("   FAILED: %s\n", r.error.c_str());
    return false;
  }
  std::vector<double> ms, bytes, close_ms, close_bytes;
  for (const PopupSample& s : r.samples) {
    ms.push_back(s.frame_ms);
    bytes.push_back(s.frame_bytes);
    close_ms.push_back(s.close_ms);
    close_bytes.push_back(s.close_bytes);
  }
  std::printf("   frame time   median %7.3f ms   max %7.3f ms   first %7.3f ms\n", median(ms),
              maximum(ms), ms.front());
  std::printf("   frame bytes  median %7.0f      max %7.0f      first %7.0f\n", median(bytes),
              maximum(bytes), bytes.front());
  std::printf("   Esc to the screen back (includes the 10 ms lone-Esc wait)\n");
  std::printf("   close time   median %7.3f ms   max %7.3f ms\n", median(close_ms),
              maximum(close_ms));
  std::printf("   close bytes  median %7.0f      max %7.0f\n", median(close_bytes),
              maximum(close_bytes));
  std::printf("   key echo in the list (a character typed, then Bksp)\n");
  std::printf("   echo time    median %7.3f ms   max %7.3f ms   (%zu keys)\n",
              median(r.list_echo_ms), maximum(r.list_echo_ms), r.list_echo_ms.size());
  std::printf("   the hotkey in a second terminal while the list is open in the first\n");
  std::printf("   hand-over    median %7.3f ms   max %7.3f ms   (%zu pop-ups)\n",
              median(r.hand_over_ms), maximum(r.hand_over_ms), r.hand_over_ms.size());
  // The size goal binds the largest frame and the time goal the median one: a single slow frame
  // can be forgiven, a single frame of 8193 bytes cannot. Close, echo and hand-over times are
  // printed but do not affect the result.
  const bool small = maximum(bytes) <= 8192, fast = median(ms) < 1.0;
  std::printf("   goal <= 8 KB per frame (max): %s;  goal < 1 ms (median): %s\n", verdict(small),
              verdict(fast));
  return small && fast;
}

// The ratio of a to b in each round, as "median (lowest-highest)".
std::string spread(const std::vector<double>& a, const std::vector<double>& b, double& middle) {
  std::vector<double> ratios;
  // Round k of a is set against round k of b, as far as the shorter list goes. A zero in b has no
  // ratio and is left out.
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
    if (b[k] > 0) ratios.push_back(a[k] / b[k]);
  // Callers test this number, not the returned text. Without any ratio it becomes 0, so a goal of
  // the form `>= 0.85` then counts as missed.
  middle = median(ratios);
  if (ratios.empty()) return "-";
  char text[64];
  // Rates of 90, 80 and 99 against 100, 100 and 90 give the ratios 0.90, 0.80 and 1.10, shown as
  // "0.90 (0.80-1.10)".
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", middle,
                *std::min_element(ratios.begin(), ratios.end()), maximum(ratios));
  return text;
}

// Gives null for a result that failed or has no rates, just as for a name that is not there, so a
// caller has one check to make. The pointer leads into `results` and is good only while that
// vector stays unchanged.
const RelayResult* find(const std::vector<RelayResult>& results, const char* name) {
  for (const RelayResult& r : results)
    if (r.name == name && r.error.empty() && !r.mb_per_s.empty()) return &r;
  return nullptr;
}

// Goals: velmo at least 0.85 of unwrapped and at least 1.3 times tmux, with an
// alternate screen and without one.
bool report_throughput(const std::vector<RelayResult>& results, const char* what, int megabytes,
                       int repeats) {
  std::printf("== cat of %d MB of %s on an 80x25 pty, %d rounds (MB/s; ratios per round: median (range))\n",
              megabytes, what, repeats);
  for (const RelayResult& r : results) {
    std::printf("   %-11s median %7.1f   best %7.1f   runs:", r.name.c_str(), r.median_rate(),
                r.best());
    for (double rate : r.mb_per_s) std::printf(" %.1f", rate);
    if (!r.error.empty()) std::printf("   FAILED: %s", r.error.c_str());
    std::printf("\n");
  }
  const RelayResult *velmo = find(results, "velmo"), *unwrapped = find(results, "unwrapped"),
                    *tmux = find(results, "tmux"), *dtach = find(results, "dtach");
  // The goals are ratios between these three, so the report fails without them, though only after
  // the table above has shown each error. dtach serves a printed ratio alone and becomes "-" when
  // it is null.
  if (velmo == nullptr || unwrapped == nullptr || tmux == nullptr) return false;
  // Ratios of the same round: a burst of load falls on neighbours alike.
  double of_unwrapped = 0, of_tmux = 0, of_dtach = 0;
  std::string u = spread(velmo->mb_per_s, unwrapped->mb_per_s, of_unwrapped);
  std::string t = spread(velmo->mb_per_s, tmux->mb_per_s, of_tmux);
  std::string d = dtach != nullptr ? spread(velmo->mb_per_s, dtach->mb_per_s, of_dtach) : "-";
  std::printf("   velmo/unwrapped %s (goal >= 0.85: %s)   velmo/tmux %s (goal >= 1.3: %s)   velmo/dtach %s\n",
              u.c_str(), verdict(of_unwrapped >= 0.85), t.c_str(), verdict(of_tmux >= 1.3), d.c_str());
  // A terminal without an alternate screen, whose main screen velmo emulates too.
  const RelayResult* vt100 = find(results, "velmo vt100");
  double vt100_of_unwrapped = 0;
  if (vt100 != nullptr) {
    std::string v = spread(vt100->mb_per_s, unwrapped->mb_per_s, vt100_of_unwrapped);
    std::printf("   velmo vt100/unwrapped %s (goal >= 0.85: %s)\n", v.c_str(),
                verdict(vt100_of_unwrapped >= 0.85));
  }
  return of_unwrapped >= 0.85 && of_tmux >= 1.3 && (vt100 == nullptr || vt100_of_unwrapped >= 0.85);
}

// `format` must take exactly one double, as it is applied to each of the three numbers in turn.
// With the default, 290, 300 and 310 read "300 (290-310)".
std::string range(const std::vector<double>& values, const char* format = "%.0f") {
  if (values.empty()) return "-";
  // Each number holds at most 31 characters, so the longer layout needs 93, plus 7 for its
  // punctuation and the word "to", plus the terminator: 101 bytes, which fit in `text`.
  char a[32], b[32], c[32], text[112];
  std::snprintf(a, sizeof a, format, median(values));
  std::snprintf(b, sizeof b, format, *std::min_element(values.begin(), values.end()));
  std::snprintf(c, sizeof c, format, maximum(values));
  // A negative bound would read as a double dash: "-52--12".
  const bool negative = *std::min_element(values.begin(), values.end()) < 0;
  std::snprintf(text, sizeof text, negative ? "%s (%s to %s)" : "%s (%s-%s)", a, b, c);
  return text;
}

// Picks a value that was really measured, without interpolating, because the cast rounds the index
// down. For 200 values and 0.99 the index is 0.99 * 199 = 197.01, so the result is values[197],
// the third largest. `fraction` must lie between 0 and 1 to keep the index in range.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Goals: idle private dirty <= 512 KiB and Rss within 1 MiB of dtach's; under
// 1 MiB after a flood (the list closed, and open then closed); at most 3
// wake-ups per 5 s in every idle state; key echo adding no more than any
// peer's median, and under 2 ms at the 99th percentile.
bool report_costs(const std::vector<ResidentCosts>& results, int rounds) {
  std::printf("== what waiting costs, %d interleaved rounds (KiB and wake-ups: median (range) over rounds)\n",
              rounds);
  const ResidentCosts* velmo = nullptr;
  const ResidentCosts* dtach = nullptr;
  const ResidentCosts* unwrapped = nullptr;
  bool ok = true;
  for (const ResidentCosts& r : results) {
    // A failed result costs the overall verdict but does not end the report, so the figures of the
    // others can still be read.
    if (!r.error.empty()) {
      std::printf("   %-10s FAILED: %s\n", r.name.c_str(), r.error.c_str());
      ok = false;
    }
    if (r.name == "velmo") velmo = &r;
    if (r.name == "dtach") dtach = &r;
    if (r.name == "unwrapped") unwrapped = &r;
  }
  std::printf("   %-10s %-22s %-22s %-22s %-22s\n", "", "idle Rss", "idle private dirty",
              "flood: Rss", "flood: private dirty");
  for (const ResidentCosts& r : results) {
    // unwrapped has no row in this table or the wake-up table; it serves as the baseline of the
    // key echo below.
    if (r.name == "unwrapped") continue;
    std::printf("   %-10s %-22s %-22s %-22s %-22s\n", r.name.c_str(), range(r.idle_rss_kib).c_str(),
                range(r.idle_dirty_kib).c_str(), range(r.flood_rss_kib).c_str(),
                range(r.flood_dirty_kib).c_str());
  }
  // All three are dereferenced from here on, so a missing one ends the report after the memory
  // table.
  if (velmo == nullptr || dtach == nullptr || unwrapped == nullptr) return false;
  std::printf("   velmo, the flood with the list open, then closed: private dirty %s\n",
              range(velmo->popup_flood_dirty_kib).c_str());
  // Round by round: the shared pages both map (libc, the loader) are as
  // warm for one as for the other.
  std::vector<double> over;
  for (std::size_t k = 0; k < velmo->idle_rss_kib.size() && k < dtach->idle_rss_kib.size(); ++k)
    over.push_back(velmo->idle_rss_kib[k] - dtach->idle_rss_kib[k]);
  // The largest difference decides, so one round above 1024 KiB misses the goal whatever the
  // median is. The emptiness check is needed because maximum gives 0 for an empty list, which
  // would pass. A negative difference means that velmo used less than dtach in that round.
  const bool rss_ok = !over.empty() && maximum(over) <= 1024;
  const bool dirty_ok = !velmo->idle_dirty_kib.empty() && maximum(velmo->idle_dirty_kib) <= 512;
  const bool idle_ok = rss_ok && dirty_ok;
  // Both kinds of flood have to stay strictly below 1024 KiB in every round, while the idle goals
  // accept their bound itself.
  const bool flood_ok = !velmo->flood_dirty_kib.empty() && maximum(velmo->flood_dirty_kib) < 1024 &&
                        !velmo->popup_flood_dirty_kib.empty() &&
                        maximum(velmo->popup_flood_dirty_kib) < 1024;
  std::printf("   idle Rss: velmo %s beside dtach %s, velmo - dtach %s KiB;"
              " goal within 1 MiB of dtach in every round: %s\n",
              range(velmo->idle_rss_kib).c_str(), range(dtach->idle_rss_kib).c_str(),
              range(over).c_str(), verdict(rss_ok));
  std::printf("   goal idle private dirty <= 512 KiB: %s\n", verdict(dirty_ok));
  std::printf("   goal private dirty < 1 MiB after each flood: %s\n", verdict(flood_ok));
  std::printf("   velmo start-up to the banner's last line: %s ms over %zu starts\n",
              range(velmo->startup_ms, "%.2f").c_str(), velmo->startup_ms.size());

  std::printf("   wake-ups per 5 s     prompt          list open       time shown      priority refused\n");
  for (const ResidentCosts& r : results) {
    if (r.name == "unwrapped") continue;
    std::printf("   %-20s %-15s %-15s %-15s %-15s\n", r.name.c_str(), range(r.wakeups_prompt).c_str(),
                range(r.wakeups_list).c_str(), range(r.wakeups_time).c_str(),
                range(r.wakeups_refused).c_str());
  }
  bool quiet = !velmo->wakeups_list.empty() && !velmo->wakeups_time.empty() &&
               !velmo->wakeups_refused.empty();
  // The worst round of each state counts, and quiet cannot become true again: a single reading of
  // 4 misses the goal for all states.
  for (const auto* state : {&velmo->wakeups_prompt, &velmo->wakeups_list, &velmo->wakeups_time,
                            &velmo->wakeups_refused})
    quiet = quiet && maximum(*state) <= 3;
  std::printf("   goal at most 3 wake-ups per 5 s in every idle state: %s\n", verdict(quiet));

  // The added figures are differences of medians and of percentiles, not of single keys. If
  // unwrapped has a median of 40 us and velmo one of 65 us, velmo adds 25 us. The row of unwrapped
  // itself shows 0 in both added columns.
  const double base_median = median(unwrapped->echo_us), base_p99 = percentile(unwrapped->echo_us, 0.99);
  std::printf("   key echo (us)        median   p99     added median   added p99\n");
  // best_peer starts far above any real echo time so that the first peer replaces it. There is at
  // least one peer, since dtach was found above.
  double best_peer = 1e18, velmo_added = 0, velmo_p99 = 0;
  for (const ResidentCosts& r : results) {
    const double m = median(r.echo_us), p = percentile(r.echo_us, 0.99);
    std::printf("   %-20s %7.0f %7.0f %11.0f %11.0f   (%zu keys)\n", r.name.c_str(), m, p,
                m - base_median, p - base_p99, r.echo_us.size());
    // The comma keeps both assignments under the one `if` without braces. Results other than velmo
    // and unwrapped count as peers, and the smallest added median among them is kept.
    if (r.name == "velmo") velmo_added = m - base_median, velmo_p99 = p - base_p99;
    else if (r.name != "unwrapped") best_peer = std::min(best_peer, m - base_median);
  }
  // velmo is held to the quickest peer, and a tie is enough. The times are in microseconds, so
  // 2000 is the 2 ms of the goal.
  const bool echo_ok = !velmo->echo_us.empty() && velmo_added <= best_peer && velmo_p99 < 2000;
  std::printf("   goal added median no more than any peer's, added p99 < 2 ms: %s\n", verdict(echo_ok));
  return ok && idle_ok && flood_ok && quiet && echo_ok;
}

}  // namespace
}  // namespace velmo::bench

// Exits with 0 when every goal of the chosen benchmarks is met, 1 when one is missed or a
// measurement fails, and 2 for bad options.
int main(int argc, char** argv) {
  using namespace velmo::bench;
  Settings settings;
  if (!read_settings(argc, argv, settings)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  bool all_met = true;
  BenchSetup setup;
  setup.velmo = settings.velmo;
  struct stat binary {};
  // The size is there for the reader only: if stat fails it is printed as -1 and the run goes on.
  std::printf("velmo: %s (%lld bytes)\n", setup.velmo.c_str(),
              ::stat(setup.velmo.c_str(), &binary) == 0 ? static_cast<long long>(binary.st_size) : -1LL);
  // The report stands to the left of `&& all_met` here and below. The other way round, a goal
  // missed earlier would short-circuit the expression and skip the measurement altogether.
  if (settings.hotkey) all_met = report_hotkey(measure_hotkey(setup, settings.popups)) && all_met;
  std::string file;
  // Throughput and costs read the same text file, so it is made once, and not at all for `--only
  // hotkey`.
  if (settings.throughput || settings.costs) file = make_text_file(setup, settings.megabytes);
  if (settings.throughput) {
    all_met = report_throughput(measure_relays(setup, file, settings.repeats), "text lines",
                                settings.megabytes, settings.repeats) &&
              all_met;
    // A second round of relays on other content, with its own report: the ratios have to reach
    // their goals on plain text and on colour screens separately.
    std::string screens = make_alternate_screen_file(setup, settings.megabytes);
    all_met = report_throughput(measure_relays(setup, screens, settings.repeats),
                                "colour full screens on the alternate screen", settings.megabytes,
                                settings.repeats) &&
              all_met;
  }
  if (settings.costs)
    all_met = report_costs(measure_resident_costs(setup, file, settings.cost_rounds, settings.echo_keys),
                           settings.cost_rounds) &&
              all_met;
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
  return all_met ? 0 : 1;
}
