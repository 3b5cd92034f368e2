#include "relay_throughput.h"

#include "colour_screens.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace velmo::bench {

namespace {

using namespace std::chrono_literals;

const char TMUX_SOCKET[] = "velmo-bench";

// One line of 72 printable characters; every fifth carries three colour runs.
std::string text_line(std::uint32_t& seed, int number) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789.,;:-";
  std::string line;
  for (int k = 0; k < 72; ++k) {
    seed = seed * 1664525u + 1013904223u;
    line += letters[(seed >> 24) % (sizeof letters - 1)];
  }
  if (number % 5 == 0) {
    line.insert(60, "\x1b[0m");
    line.insert(40, "\x1b[1;33;44m");
    line.insert(10, "\x1b[31m");
  }
  return line + "\n";
}

std::uint64_t file_size(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

struct Contender {
  const char* name;
  std::vector<std::string> argv;
  bool relays_every_byte;  // tmux redraws its screen instead
};

// Seconds from start to the last byte read, or a negative value on failure.
double run_once(const BenchSetup& setup, const Contender& contender, std::uint64_t size,
                std::string& error) {
  const Clock::time_point start = Clock::now();
  PtyHarness h(setup.options(contender.argv, false));
  std::optional<int> status = h.wait_exit(600s);
  const double seconds = std::chrono::duration<double>(h.last_output_time() - start).count();
  if (!status) {
    error = "did not finish within 10 minutes";
  } else if (*status != 0) {
    error = "exited with status " + std::to_string(*status);
  } else if (contender.relays_every_byte && h.bytes_received() < size) {
    error = "only " + std::to_string(h.bytes_received()) + " of " + std::to_string(size) +
            " bytes arrived";
  }
  return error.empty() ? seconds : -1;
}

void kill_tmux_server(const BenchSetup& setup) {
  testing::run_with_pipes(setup.options({"tmux", "-L", TMUX_SOCKET, "kill-server"}, false),
                          "/dev/null", 10s);
}

}  // namespace

double RelayResult::best() const { return mb_per_s.empty() ? 0 : maximum(mb_per_s); }
double RelayResult::median_rate() const { return median(mb_per_s); }

std::string make_text_file(const BenchSetup& setup, int megabytes) {
  const std::string path = setup.dir / "text.txt";
  std::ofstream out(path, std::ios::binary);
  const std::uint64_t target = static_cast<std::uint64_t>(megabytes) * 1000 * 1000;
  std::uint32_t seed = 12345;
  std::string chunk;
  std::uint64_t written = 0;
  for (int number = 1; written < target; ++number) {
    chunk += text_line(seed, number);
    if (chunk.size() >= 1 << 20 || written + chunk.size() >= target) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      written += chunk.size();
      chunk.clear();
    }
  }
  return path;
}

// Full screens of colour cells, as a full-screen program draws them, on the
// alternate screen from start to end.
std::string make_alternate_screen_file(const BenchSetup& setup, int megabytes) {
  const std::string path = setup.dir / "screens.txt";
  std::ofstream out(path, std::ios::binary);
  const std::uint64_t target = static_cast<std::uint64_t>(megabytes) * 1000 * 1000;
  const std::string screens = colour_screens();
  out << "\x1b[?1049h";
  for (std::uint64_t written = 0; written < target; written += screens.size()) out << screens;
  out << "\x1b[0m\x1b[?1049l";
  return path;
}

std::vector<RelayResult> measure_relays(const BenchSetup& setup, const std::string& file,
                                        int repeats) {
  const std::vector<Contender> contenders = {
      {"unwrapped", {"cat", file}, true},
      {"velmo", {setup.velmo, "--", "cat", file}, true},
      // The throughput runs' terminal says nothing, so vt100's terminfo entry (no
      // smcup) makes velmo emulate the main screen as well.
      {"velmo vt100", {"env", "TERM=vt100", setup.velmo, "--", "cat", file}, true},
      {"tmux",
       {"tmux", "-L", TMUX_SOCKET, "-f", "/dev/null", "new-session", "-x", "80", "-y", "25",
        "cat '" + file + "'"},
       false},
      {"dtach", {"dtach", "-c", setup.dir / "relay.socket", "-E", "-z", "cat", file}, true},
  };
  const std::uint64_t size = file_size(file);
  std::vector<RelayResult> results(contenders.size());
  for (std::size_t k = 0; k < contenders.size(); ++k) results[k].name = contenders[k].name;

  // Rounds rather than one contender after another, so that a burst of load
  // on the machine does not fall on one of them alone.
  for (int round = 0; round < repeats; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      std::string error;
      double seconds = run_once(setup, contenders[k], size, error);
      if (contenders[k].name == std::string("tmux")) kill_tmux_server(setup);
      if (seconds > 0) {
        results[k].mb_per_s.push_back(static_cast<double>(size) / 1e6 / seconds);
      } else if (results[k].error.empty()) {
        results[k].error = error;
      }
    }
  }
  return results;
}

}  // namespace velmo::bench
