// velmo_bench: how quickly the list comes up, and how much velmo slows down a
// program that writes a lot. See bench/README.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hotkey_latency.h"
#include "relay_throughput.h"

namespace velmo::bench {
namespace {

struct Settings {
  int popups = 50;
  int megabytes = 100;
  int repeats = 5;
  bool hotkey = true;
  bool throughput = true;
  std::string velmo = VELMO_BINARY;
};

const char USAGE[] =
    "usage: velmo_bench [--popups N] [--megabytes N] [--repeats N]\n"
    "                   [--only hotkey|throughput] [--velmo PATH]\n";

bool read_settings(int argc, char** argv, Settings& s) {
  for (int k = 1; k < argc; ++k) {
    std::string word = argv[k];
    const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
    if (value == nullptr) return false;
    ++k;
    if (word == "--popups") s.popups = std::atoi(value);
    else if (word == "--megabytes") s.megabytes = std::atoi(value);
    else if (word == "--repeats") s.repeats = std::atoi(value);
    else if (word == "--velmo") s.velmo = value;
    else if (word == "--only" && std::strcmp(value, "hotkey") == 0) s.throughput = false;
    else if (word == "--only" && std::strcmp(value, "throughput") == 0) s.hotkey = false;
    else return false;
  }
  return s.popups > 0 && s.megabytes > 0 && s.repeats > 0;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Goals: a complete first frame in at most 8 KB and under 1 ms.
bool report_hotkey(const HotkeyResult& r) {
  std::printf("== Alt-T to the complete first frame (80x25, %zu pop-ups)\n", r.samples.size());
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
  const bool small = maximum(bytes) <= 8192, fast = median(ms) < 1.0;
  std::printf("   goal <= 8 KB per frame (max): %s;  goal < 1 ms (median): %s\n", verdict(small),
              verdict(fast));
  return small && fast;
}

// Goals: velmo at least 0.85 of unwrapped and at least 1.3 times tmux.
bool report_throughput(const std::vector<RelayResult>& results, int megabytes, int repeats) {
  std::printf("== cat of a %d MB text file on an 80x25 pty, %d rounds (MB/s; ratios of the medians)\n",
              megabytes, repeats);
  double unwrapped = 0, velmo = 0, tmux = 0, one_screen = 0;
  for (const RelayResult& r : results) {
    std::printf("   %-11s median %7.1f   best %7.1f   runs:", r.name.c_str(), r.median_rate(),
                r.best());
    for (double rate : r.mb_per_s) std::printf(" %.1f", rate);
    if (!r.error.empty()) std::printf("   FAILED: %s", r.error.c_str());
    std::printf("\n");
    // The median: a pty's rate jumps between runs with how the scheduler
    // places reader and writer, and the best run catches the rare fast case
    // for one contender more often than for another.
    double rate = r.error.empty() ? r.median_rate() : 0;
    if (r.name == "unwrapped") unwrapped = rate;
    if (r.name == "velmo") velmo = rate;
    if (r.name == "tmux") tmux = rate;
    if (r.name == "velmo vt100") one_screen = rate;
  }
  // Not a goal: what emulating the main screen costs where the terminal has no
  // alternate screen.
  if (velmo > 0 && one_screen > 0)
    std::printf("   velmo vt100/velmo %.2f (the main screen emulated too)\n", one_screen / velmo);
  if (unwrapped <= 0 || velmo <= 0 || tmux <= 0) return false;
  const double of_unwrapped = velmo / unwrapped, of_tmux = velmo / tmux;
  std::printf("   velmo/unwrapped %.2f (goal >= 0.85: %s)   velmo/tmux %.2f (goal >= 1.3: %s)\n",
              of_unwrapped, verdict(of_unwrapped >= 0.85), of_tmux, verdict(of_tmux >= 1.3));
  return of_unwrapped >= 0.85 && of_tmux >= 1.3;
}

}  // namespace
}  // namespace velmo::bench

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
  std::printf("velmo: %s\n", setup.velmo.c_str());
  if (settings.hotkey) all_met = report_hotkey(measure_hotkey(setup, settings.popups)) && all_met;
  if (settings.throughput) {
    std::string file = make_text_file(setup, settings.megabytes);
    all_met = report_throughput(measure_relays(setup, file, settings.repeats), settings.megabytes,
                                settings.repeats) &&
              all_met;
  }
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
  return all_met ? 0 : 1;
}
