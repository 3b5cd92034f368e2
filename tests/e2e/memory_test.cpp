// What velmo holds in memory after COMMAND has flooded the terminal, with the
// list closed and with the list open: a flood leaves nothing behind, and what
// is kept for the list's close stays within its bound. Measured as the private
// dirty memory of the optimised velmo that make test builds beside the tests
// (VELMO_PROGRAM_BUILD names it): under AddressSanitizer every allocation and
// its shadow count too, and the figures say nothing of velmo's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

constexpr long KIB = 1024;

// One figure of /proc/PID/smaps_rollup ("Rss:", "Private_Dirty:"), in KiB.
long rollup_kib(pid_t pid, const std::string& figure) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    std::istringstream fields(line);
    std::string name;
    long kib = -1;
    if (fields >> name >> kib && name == figure) return kib;
  }
  return -1;
}

long private_dirty_kib(pid_t pid) { return rollup_kib(pid, "Private_Dirty:"); }

// The figure falls back below `bound` once the output has been quiet a moment.
bool settles_below(pid_t pid, long bound, long& last) {
  auto deadline = Clock::now() + 10s;
  while ((last = private_dirty_kib(pid)) > bound && Clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  return last <= bound;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A program just built sits in dirty pages of the page cache until they are
// written back, and those count as the process's private dirty memory.
std::string optimised_velmo() {
  const char* build = std::getenv("VELMO_PROGRAM_BUILD");
  std::string path = build != nullptr ? std::string(build) + "/velmo" : "";
  if (path.empty() || ::access(path.c_str(), X_OK) != 0) return "";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return path;
}

TEST(Memory, AFloodLeavesNothingBehindAndTheKeptOutputStaysWithinItsBound) {
  const std::string velmo = optimised_velmo();
  if (velmo.empty()) GTEST_SKIP() << "VELMO_PROGRAM_BUILD names no optimised velmo (make test sets it)";
  VelmoSession session;
  const std::string flood = "head -c 24000000 /dev/zero | tr '\\0' x | fold -w 79";
  const std::string flooded = session.dir() / "flooded";
  const std::string script = "echo READY; read a; " + flood + "; echo END$((1)); read b; sleep 0.5; " +
                             flood + "; : > " + flooded + "; echo END$((2)); exec sleep 600";
  PtyOptions options = session.options({"--", "sh", "-c", script});
  options.argv[0] = velmo;
  auto h = std::make_unique<PtyHarness>(options);
  ASSERT_TRUE(h->wait_for_text("READY")) << h->screen_dump();
  ASSERT_TRUE(h->wait_quiet(300ms));
  const long idle = private_dirty_kib(h->pid());
  ASSERT_GT(idle, 0);
  EXPECT_LE(idle, 512);
  // What it maps at all, shared pages included, within a megabyte of the
  // leanest wrapper's two megabytes: linked against the shared libstdc++ and
  // libvterm it faults in over four.
  const long rss = rollup_kib(h->pid(), "Rss:");
  EXPECT_LE(rss, 3072) << "idle Rss in KiB";
  long now = 0;

  h->send(ENTER);  // the flood, the list closed
  ASSERT_TRUE(h->wait_for_text("END1", 300s)) << h->screen_dump();
  EXPECT_TRUE(settles_below(h->pid(), 1024, now)) << idle << " KiB idle, " << now << " after";

  h->send(ENTER);  // the flood again, with the list open all through it
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& s) { return list_shown(s); })) << h->screen_dump();
  auto deadline = Clock::now() + 300s;
  long highest = 0;
  while (!exists(flooded) && Clock::now() < deadline) {
    highest = std::max(highest, private_dirty_kib(h->pid()));
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(exists(flooded));
  // The kept output's own bound, and the reader's gathering beside it.
  EXPECT_LE(highest, idle + 1024 + 256 + 256) << idle << " KiB idle";

  h->send(ESC);
  ASSERT_TRUE(h->wait_for_text("END2", 60s)) << h->screen_dump();
  EXPECT_TRUE(settles_below(h->pid(), 1024, now)) << idle << " KiB idle, " << now << " after";
}

}  // namespace
}  // namespace velmo::testing
