// velmo_file_bench: GET and SAVE of a list on real files in a scratch
// directory, in time and in system calls. The host file store counts every
// system call it makes; run this under `strace -c -f` to see the same count
// from outside.
//
//   SAVE (Shift-F10) of 100 tasks, and of 10: the calls must not grow with
//   the records (no call per record or byte)
//   GET (Shift-F9) of the same files
//
// Goal: a handful of calls per command once the file exists. GET: at most 12
// (open, fstat, read, close, and one read more to see the end of a list
// shorter than 100 tasks). SAVE: at most 16 (lstat, access; the directory's
// open, two getdents and close, looking for temporaries a killed velmo left;
// the replacement without a name, fchmod, write, fsync, its link beside the
// old file, close, rename; and the directory's open, fsync and close). The
// first command may take 5 more: the name looked for in other letter case,
// and whether /proc can link a file without a name in. Build with
// -DVELMO_BENCH=ON in a Release build directory for the times; it exits 1
// when a goal is missed.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/popup_fixture.h"
#include "commands/commands.h"
#include "editor/popup.h"
#include "host/unix/files/host_file_store.h"

namespace velmo::bench {
namespace {

constexpr int RUNS = 200;
constexpr std::uint64_t GET_CALLS = 12, SAVE_CALLS = 16;
constexpr std::uint64_t FIRST_EXTRA_CALLS = 5;

class NoKeys final : public KeySource {
 public:
  KeyStroke next_key() override {
    std::fputs("velmo_file_bench: a command asked for a key\n", stderr);
    std::exit(2);
  }
  KeyStroke peek_key() override { return {}; }
};

struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/velmo-file-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::exit(2);
    path = pattern;
  }
  ~Scratch() { std::filesystem::remove_all(path); }
};

// The first command of a run meets a new file (SAVE) or a cold start; the
// others are the steady state.
struct Result {
  std::vector<double> microseconds;
  std::uint64_t calls_first = 0, calls_most = 0;
};

struct Bench {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  Screen screen;
  NoKeys keys;
  testing::DayClock clock;
  testing::IdleKernel kernel;
  Popup popup{*v, screen, keys, clock, kernel, editor_hooks()};
  HostFileStore store;

  Bench(const std::string& directory, int tasks) : store([directory] { return directory; }) {
    popup.files = &store;
    start_popup(popup);
    EditorState& e = v->editor;
    for (int position = 0; position < tasks; ++position) {
      TaskRecord& task = e.task_at(position);
      task = e.task_at(0);
      std::snprintf(task.text(DESCRIPTION_OFFSET), DESCRIPTION_LENGTH + 1, "%-48s",
                    ("Task number " + std::to_string(position)).c_str());
    }
    e.task_count = tasks;
  }

  // One command as its key would run it, timed and counted.
  void run(void (*command)(Popup&), std::uint8_t key, Result& result) {
    v->editor.last_key = key;
    v->editor.list_modified = 0;
    const std::uint64_t calls = store.system_calls();
    const auto start = std::chrono::steady_clock::now();
    command(popup);
    const auto end = std::chrono::steady_clock::now();
    const std::uint64_t used = store.system_calls() - calls;
    if (result.microseconds.empty())
      result.calls_first = used;
    else
      result.calls_most = std::max(result.calls_most, used);
    result.microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool report(const char* what, const Result& r, std::uint64_t most_calls) {
  const bool met = r.calls_most <= most_calls && r.calls_first <= most_calls + FIRST_EXTRA_CALLS;
  std::printf("   %-22s median %8.1f us   max %8.1f us   system calls: first %2llu, then %2llu   %s\n", what,
              median(r.microseconds), *std::max_element(r.microseconds.begin(), r.microseconds.end()),
              static_cast<unsigned long long>(r.calls_first), static_cast<unsigned long long>(r.calls_most),
              met ? "met" : "MISSED");
  return met;
}

}  // namespace
}  // namespace velmo::bench

int main() {
  using namespace velmo;
  using namespace velmo::bench;
  bool met = true;
  std::printf("== GET and SAVE on real files (%d runs each, goal: at most %llu and %llu system calls)\n",
              RUNS, static_cast<unsigned long long>(GET_CALLS), static_cast<unsigned long long>(SAVE_CALLS));
  std::uint64_t save_calls[2] = {}, get_calls[2] = {};
  int k = 0;
  for (int tasks : {100, 10}) {
    Scratch scratch;
    Bench bench(scratch.path, tasks);
    Result save, get;
    for (int run = 0; run < RUNS; ++run) bench.run(save_command, 0x5D, save);  // Shift-F10
    for (int run = 0; run < RUNS; ++run) bench.run(get_command, 0x5C, get);    // Shift-F9
    if (bench.v->editor.task_count != tasks || bench.v->editor.list_file_state != 1) {
      std::puts("   FAILED: the list did not come back");
      return 1;
    }
    const std::string save_name = "SAVE of " + std::to_string(tasks) + " tasks";
    const std::string get_name = "GET of " + std::to_string(tasks) + " tasks";
    met = report(save_name.c_str(), save, SAVE_CALLS) && met;
    met = report(get_name.c_str(), get, GET_CALLS) && met;
    save_calls[k] = save.calls_most;
    get_calls[k] = get.calls_most;
    ++k;
  }
  const bool flat = save_calls[0] <= save_calls[1] && get_calls[0] <= get_calls[1];
  std::printf("   system calls independent of the number of records: %s\n", flat ? "met" : "MISSED");
  return met && flat ? 0 : 1;
}
