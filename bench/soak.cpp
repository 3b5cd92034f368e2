// velmo_soak: ten minutes (SOAK_SECONDS, or --seconds) of mixed output under
// velmo with the list popping up after every burst and keys typed into it;
// RSS and open descriptors over time, and the list saved at the end. See
// bench/README.md.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "soak_output.h"
#include "soak_session.h"

namespace velmo::bench {
namespace {

const char USAGE[] =
    "usage: velmo_soak [--seconds N] [--seed N] [--burst-ms N] [--raw FILE]\n"
    "       (--seconds defaults to $SOAK_SECONDS, else 600)\n";

// The whole text must be a number: end == text rejects an empty or non-numeric word, and the check
// on *end rejects a tail, so "10s" fails. value is overwritten even when the result is false.
bool read_number(const char* text, long low, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low;
}

// Later sources overwrite earlier ones, so --seconds wins over SOAK_SECONDS. A malformed
// SOAK_SECONDS still fails the call, even when --seconds is given.
bool read_settings(int argc, char** argv, SoakSettings& s) {
  long value = 0;
  if (const char* seconds = std::getenv("SOAK_SECONDS"); seconds != nullptr && *seconds != '\0') {
    if (!read_number(seconds, 1, value)) return false;
    s.seconds = static_cast<int>(value);
  }
  // A default from 0 to 999999, drawn before the arguments are read so that --seed can replace it;
  // main prints the one in use.
  s.seed = std::random_device()() % 1000000;
  // Words are taken in pairs. With "--seconds 60 --seed", argc is 4, so at k = 3 there is no value
  // left and the call fails.
  for (int k = 1; k < argc; k += 2) {
    if (k + 1 >= argc) return false;
    const std::string word = argv[k];
    if (word == "--seconds" && read_number(argv[k + 1], 1, value)) s.seconds = static_cast<int>(value);
    else if (word == "--seed" && read_number(argv[k + 1], 0, value)) s.seed = static_cast<unsigned>(value);
    else if (word == "--burst-ms" && read_number(argv[k + 1], 10, value)) s.burst_ms = static_cast<int>(value);
    else if (word == "--raw") s.raw_file = argv[k + 1];
    else return false;
  }
  std::error_code error;
  // The path of this running executable, whose main also has the --output mode that writes the
  // stream.
  s.output_program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return !error;
}

void print_sample(const char* when, const UsageSample& s) {
  std::printf("  %-7s %6.0f s  RSS %6ld kB  descriptors %3ld  (%d pop-ups, %ld keys)\n", when,
              s.seconds, s.rss_kb, s.fds, s.popups, s.keys);
}

// Whatever emulates the soak's terminal runs in this process: if it crashes
// on the stream, the run still ends with a line saying so.
extern "C" void on_crash(int) {
  // A static array and a bare write, because stdio and allocation are not async-signal-safe: the
  // crash may have struck while their locks were held.
  static const char message[] =
      "\nFAIL velmo_soak itself crashed, most likely in libvterm, which emulates the soak's "
      "terminal; the same --seed repeats the stream\nresult: FAILED\n";
  [[maybe_unused]] auto ignored = ::write(STDOUT_FILENO, message, sizeof message - 1);
  ::_exit(1);
}

bool report(const SoakSession& soak, const std::string& failure) {
  const SoakCounts& c = soak.counts();
  const auto& samples = soak.samples();
  std::printf("\n%d bursts (%.1f MB through velmo), %d pop-ups opened, %ld keys typed, %d tasks "
              "added, %d deleted, %d saves\n",
              c.bursts, soak.output_bytes() / 1e6, c.popups, c.keys, c.tasks_added,
              c.tasks_deleted, c.saves);
  std::printf("slowest step %.3f s of the 15 s allowed: %s\n", c.slowest_wait,
              c.slowest_step.c_str());
  // front() and back() need at least one sample. With five, the middle one is index 2; with one,
  // all three rows are the same.
  if (!samples.empty()) {
    print_sample("start", samples.front());
    print_sample("middle", samples[samples.size() / 2]);
    print_sample("end", samples.back());
  }
  bool ok = failure.empty();
  // Once a check fails ok stays false, yet later checks still run and print their lines.
  auto check = [&ok](bool passed, const std::string& line) {
    std::printf("%s %s\n", passed ? "ok  " : "FAIL", line.c_str());
    ok = ok && passed;
  };
  std::string line;
  // rss_flat fills line, and check takes it by reference, so the text is there by the time it is
  // printed.
  check(soak.rss_flat(line), line);
  check(soak.fds_flat(line), line);
  if (!failure.empty()) {
    std::printf("FAIL %s\n", failure.c_str());
  } else {
    // The literal true rests on run() having returned without an exception, since failure is empty
    // only then.
    check(true, "the list was visible at each of the " + std::to_string(c.popups) + " pop-ups");
    check(true, "the screen came back after each pop-up (" +
                    std::to_string(c.restores_with_new_output) +
                    " times with output written while the list was open)");
    check(true, "each of the " + std::to_string(c.saves) + " saves byte for byte the list typed (" +
                    "SOAK.2DO at the end: " + std::to_string(soak.final_records()) + " records)");
    check(true, "velmo ended with its command, status 0");
    check(soak.kept_state_alone(line), line);
  }
  std::printf("%s\n", ok ? "result: all checks passed" : "result: FAILED");
  return ok;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) {
  using namespace velmo::bench;
  // Tested before read_settings, which would refuse --output as an unknown word. The two values
  // are the seed and the burst length in milliseconds.
  if (argc == 4 && std::string(argv[1]) == "--output")
    return run_soak_output(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)),
                           std::atoi(argv[3]));
  SoakSettings settings;
  if (!read_settings(argc, argv, settings)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // Set before the session is built, and after the --output branch, so that mode keeps the default
  // signal actions.
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(signal_number, on_crash);
  SoakSession soak(settings);
  std::printf("velmo soak: %d s, seed %u, bursts of %d ms, velmo %s\n", settings.seconds,
              settings.seed, settings.burst_ms, VELMO_BINARY);
  std::printf("   time  pop-ups      keys     RSS kB    fds\n");
  std::string failure;
  // An exception becomes the failure text, so that report still prints the counts and samples
  // gathered up to then.
  try {
    soak.run();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return report(soak, failure) ? 0 : 1;
}
