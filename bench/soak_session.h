// One soak run: velmo around the soak's COMMAND in a real pseudo-terminal,
// bursts of output, and after each burst a pop-up with keys typed into it,
// every step checked on the screen read back through libvterm.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "soak_list.h"
#include "soak_usage.h"
#include "velmo_session.h"

namespace velmo::bench {

using testing::PtyHarness;

struct SoakSettings {
  int seconds = 600;
  unsigned seed = 1;
  int burst_ms = 2000;
  std::string output_program;  // the soak's own binary, run as COMMAND
  std::string raw_file;        // where a failed run leaves everything velmo wrote
};

struct SoakCounts {
  int bursts = 0, popups = 0, tasks_added = 0, tasks_deleted = 0, saves = 0;
  long keys = 0;
  int restores_with_new_output = 0;  // the screen back showed output written meanwhile
  double slowest_wait = 0;            // seconds, of the 15 s each step may take
  std::string slowest_step;
};

class SoakSession {
 public:
  explicit SoakSession(SoakSettings settings);
  ~SoakSession();

  // Runs until the time is up, saves the list and ends velmo; throws
  // std::runtime_error with the failed check and the screen.
  void run();
  // After run() (also a failed one): the checks made at the end.
  bool rss_flat(std::string& line) const;
  bool fds_flat(std::string& line) const;
  bool kept_state_alone(std::string& line) const;

  const SoakCounts& counts() const { return counts_; }
  const std::vector<UsageSample>& samples() const { return samples_; }
  pid_t velmo_pid() const;
  std::uint64_t output_bytes() const;
  std::size_t final_records() const { return list_.size(); }

 private:
  void start();
  void run_burst();
  void pop_up();
  void open_list();
  void delete_task();
  void add_task();
  void type_description(SoakTask& task);
  void type_times(SoakTask& task);
  void leave(bool changed);
  void wait_closed();
  void check_file(const std::string& name) const;
  void final_save();
  void quit();
  void sample();

  void send(std::string_view keys, int count);
  void wait_or_fail(const std::function<bool(const PtyHarness&)>& done, const std::string& what);
  void wait_message(const std::string& message, const std::string& what);
  [[noreturn]] void fail(const std::string& what) const;
  std::string status_text() const;
  std::string step() const;  // "pop-up 12 (burst 12)" for messages
  int random_between(int low, int high);

  SoakSettings settings_;
  testing::VelmoSession session_;
  std::string state_dir_;
  std::unique_ptr<PtyHarness> h_;
  std::mt19937 random_;
  std::vector<SoakTask> list_;  // its dates are read from the first pop-up
  bool first_seen_ = false;
  std::string list_name_ = "THINGS.2DO";
  bool saved_once_ = false;
  int burst_ = -1;
  long tick_before_open_ = -1;
  testing::Clock::time_point opened_at_;
  SoakCounts counts_;
  std::vector<UsageSample> samples_;
  testing::Clock::time_point started_;
  double last_report_ = -1e9;
};

}  // namespace velmo::bench
