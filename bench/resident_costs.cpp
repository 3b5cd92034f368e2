#include "resident_costs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace velmo::bench {

namespace {

using namespace std::chrono_literals;

const char TMUX_SOCKET[] = "velmo-bench-costs";
constexpr auto WAKEUP_WINDOW = 5s;
constexpr int STARTS_PER_ROUND = 10;
const char BANNER_LAST_LINE[] = "Press ALT-T for Velmo";

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every process whose program is `program` and whose command line names
// `marker`: the wrapper's client and its server (tmux, dtach), never COMMAND.
std::vector<pid_t> wrapper_processes(const std::string& program, const std::string& marker) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = ::readdir(proc)) {
    pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::string cmdline = read_text("/proc/" + std::to_string(pid) + "/cmdline");
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    argv0 = argv0.substr(argv0.rfind('/') + 1);
    // tmux's server renames itself "tmux: server (socket)".
    if (argv0.starts_with(program) && cmdline.find(marker) != std::string::npos)
      found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

void add_memory(pid_t pid, double& rss, double& dirty) {
  std::istringstream rollup(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  std::string line;
  while (std::getline(rollup, line)) {  // the first line names the range, not a figure
    std::istringstream fields(line);
    std::string name;
    double kib = 0;
    if (!(fields >> name >> kib)) continue;
    if (name == "Rss:") rss += kib;
    if (name == "Private_Dirty:") dirty += kib;
  }
}

// Context switches of every thread: each one is the process waking up.
double switches(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) {
    std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(base.c_str());
    if (tasks == nullptr) continue;
    while (dirent* entry = ::readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::istringstream status(read_text(base + "/" + entry->d_name + "/status"));
      std::string line;
      while (std::getline(status, line)) {
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:"))
          total += std::atof(line.substr(line.find(':') + 1).c_str());
      }
    }
    ::closedir(tasks);
  }
  return total;
}

double wakeups(const std::vector<pid_t>& pids) {
  double before = switches(pids);
  std::this_thread::sleep_for(WAKEUP_WINDOW);
  return switches(pids) - before;
}

struct Memory {
  double rss = 0, dirty = 0;
};

// Once quiet: what a flood has left behind is what stays.
Memory settled_memory(const PtyHarness& h, const std::vector<pid_t>& pids) {
  h.wait_quiet(300ms, 60s);
  std::this_thread::sleep_for(1s);
  Memory m;
  for (pid_t pid : pids) add_memory(pid, m.rss, m.dirty);
  return m;
}

bool process_running(const std::string& program, const std::string& marker) {
  return !wrapper_processes(program, marker).empty();
}

std::string program_of(const std::string& contender) {
  return contender == "unwrapped" ? "sh" : contender;
}

// What names the contender's own processes in their command lines.
std::string marker_of(const std::string& contender, const std::string& file) {
  if (contender == "tmux") return TMUX_SOCKET;
  if (contender == "dtach") return "dtach.socket";
  return file;
}

// The flood, its end, then a second one for the list's turn, then nothing.
std::string flood_script(const std::string& file) {
  return "echo READY; read a; cat '" + file + "'; echo END$((1)); read b; sleep 0.5; cat '" + file +
         "'; echo END$((2)); exec sleep 600";
}

// tmux's server and dtach's master outlive their terminal: they are ended here.
void end_contender(const BenchSetup& setup, const std::string& contender) {
  if (contender == "tmux")
    testing::run_with_pipes(setup.options({"tmux", "-L", TMUX_SOCKET, "kill-server"}, false),
                            "/dev/null", 10s);
  if (contender == "dtach")
    for (pid_t pid : wrapper_processes("dtach", "dtach.socket")) ::kill(pid, SIGTERM);
}

// The list's idle states: open, the time shown, a refused priority waiting for a key.
void velmo_wakeups(PtyHarness& h, const std::vector<pid_t>& pids, ResidentCosts& r) {
  h.send("\x1bt");
  if (!h.wait_for_text("Things To Do", 10s)) return;
  h.wait_quiet(300ms, 10s);
  r.wakeups_list.push_back(wakeups(pids));
  h.send("\x1bOQ");  // F2
  h.wait_for_text("Current system time", 10s);
  h.wait_quiet(300ms, 10s);
  r.wakeups_time.push_back(wakeups(pids));
  // Left ends the time display, and the key loop takes it: from the description
  // onto the priority's last position, where a digit is refused.
  h.send("\x1b[D");
  h.wait_quiet(300ms, 10s);
  h.send("9");
  if (h.wait_for_text("You must use", 10s)) {
    h.wait_quiet(300ms, 10s);
    r.wakeups_refused.push_back(wakeups(pids));
  }
  h.send("\x1b");
  h.wait_for([](const PtyHarness& p) { return !p.screen_contains("Things To Do"); }, 10s);
  // An unsaved change asks first.
  if (h.screen_contains("Save changes")) h.send("n");
  h.wait_quiet(300ms, 10s);
}

void one_round(const BenchSetup& setup, const std::string& file, ResidentCosts& r) {
  const std::string program = program_of(r.name);
  PtyHarness h(setup.options(wrapped(setup, r.name, flood_script(file)), true));
  if (!h.wait_for_text("READY", 20s)) {
    r.error = "did not start: " + h.screen_dump();
    return;
  }
  std::this_thread::sleep_for(300ms);  // a server forks after its client starts
  const std::vector<pid_t> pids = wrapper_processes(program, marker_of(r.name, file));
  Memory idle = settled_memory(h, pids);
  r.idle_rss_kib.push_back(idle.rss);
  r.idle_dirty_kib.push_back(idle.dirty);
  r.wakeups_prompt.push_back(wakeups(pids));
  if (r.name == "velmo") velmo_wakeups(h, pids, r);

  h.send("\r");
  if (!h.wait_for_text("END1", 600s)) {
    r.error = "the flood did not end";
    end_contender(setup, r.name);
    return;
  }
  Memory flooded = settled_memory(h, pids);
  r.flood_rss_kib.push_back(flooded.rss);
  r.flood_dirty_kib.push_back(flooded.dirty);

  h.send("\r");
  if (r.name == "velmo") {
    h.send("\x1bt");
    h.wait_for_text("Things To Do", 10s);
    auto deadline = Clock::now() + 600s;
    std::this_thread::sleep_for(1s);
    while (process_running("cat", file) && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    h.send("\x1b");
  }
  h.wait_for_text("END2", 600s);
  if (r.name == "velmo") r.popup_flood_dirty_kib.push_back(settled_memory(h, pids).dirty);
  end_contender(setup, r.name);
}

// From just before velmo is started to the arrival of its banner's last line:
// loading, start-up and the look for a copy already resident.
void startup_round(const BenchSetup& setup, ResidentCosts& r) {
  for (int k = 0; k < STARTS_PER_ROUND; ++k) {
    const Clock::time_point start = Clock::now();
    PtyHarness h(setup.options({setup.velmo, "--", "sh", "-c", "exec sleep 600"}, true));
    Clock::time_point shown{};
    if (!h.wait_for(
            [&](const PtyHarness& p) {
              shown = p.last_output_time();
              return p.screen_contains(BANNER_LAST_LINE);
            },
            20s)) {
      r.error = "no banner: " + h.screen_dump();
      return;
    }
    r.startup_ms.push_back(milliseconds(shown - start));
  }
}

// A key to `cat` on a raw terminal, and its echo back.
void echo_round(const BenchSetup& setup, int keys, ResidentCosts& r) {
  PtyHarness h(setup.options(
      wrapped(setup, r.name, "stty raw -echo; echo READY; exec cat"), true));
  if (!h.wait_for_text("READY", 20s) || !h.wait_quiet(300ms, 10s)) {
    r.error = "did not start for the echo";
    end_contender(setup, r.name);
    return;
  }
  for (int k = 0; k < keys; ++k) {
    const std::uint64_t before = h.bytes_received();
    const Clock::time_point start = Clock::now();
    h.send(k % 26 == 25 ? "\r\n" : std::string(1, static_cast<char>('a' + k % 26)));
    Clock::time_point end{};
    if (!h.wait_for(
            [&](const PtyHarness& p) {
              end = p.last_output_time();
              return p.bytes_received() > before;
            },
            5s))
      break;
    r.echo_us.push_back(milliseconds(end - start) * 1000);
    h.wait_quiet(2ms, 1s);  // tmux's redraw of the line, and nothing left over
  }
  end_contender(setup, r.name);
}

}  // namespace

std::vector<std::string> wrapped(const BenchSetup& setup, const std::string& contender,
                                 const std::string& command) {
  if (contender == "velmo") return {setup.velmo, "--", "sh", "-c", command};
  if (contender == "tmux")
    return {"tmux", "-L", TMUX_SOCKET, "-f", "/dev/null", "new-session", "-x", "80", "-y", "25",
            "sh -c \"" + command + "\""};
  if (contender == "dtach") return {"dtach", "-c", setup.dir / "dtach.socket", "-E", "-z", "sh", "-c", command};
  return {"sh", "-c", command};
}

std::vector<ResidentCosts> measure_resident_costs(const BenchSetup& setup, const std::string& file,
                                                  int rounds, int echo_keys) {
  // A program just built sits in dirty pages of the page cache until they are
  // written back, and those would count as its private dirty memory.
  int fd = ::open(setup.velmo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  std::vector<ResidentCosts> results;
  for (const char* name : {"velmo", "tmux", "dtach", "unwrapped"}) {
    results.emplace_back();
    results.back().name = name;
  }
  for (int round = 0; round < rounds; ++round) {
    for (ResidentCosts& r : results) {
      if (r.name != "unwrapped") one_round(setup, file, r);
      if (r.name == "velmo") startup_round(setup, r);
      echo_round(setup, echo_keys, r);
    }
  }
  return results;
}

}  // namespace velmo::bench
