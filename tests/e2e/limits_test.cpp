// velmo against the limits a real machine sets: a terminal that stops reading
// a non-blocking output, few descriptors, a huge window, a small address space.
// Each ends cleanly or goes on working; none spins or crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "raw_terminal.h"
#include "velmo_session.h"

namespace velmo::testing {
namespace {

// Processor time used so far by a process, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::stol(field);
    if (k == 15) stime = std::stol(field);
  }
  return utime + stime;
}

TEST(Limits, ATerminalThatStopsReadingANonBlockingOutputIsWaitedForWithoutSpinning) {
  VelmoSession session;
  // A terminal whose file description is non-blocking and that nobody reads until later.
  RawTerminal terminal(session.options(bash_command()), true);
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.read_until("$ ")) << terminal.output();
  // Pop-ups, each given time to draw its frame, until the terminal's buffer
  // is full in the middle of one; then output to relay behind them. Esc in its
  // unambiguous form: the keys pile up unread while velmo waits.
  for (int k = 0; k < 40; ++k) {
    terminal.send(ALT_T);
    std::this_thread::sleep_for(40ms);
    terminal.send("\x1b[27u");
    std::this_thread::sleep_for(40ms);
  }
  terminal.send("seq 1 20000; echo EN''D\r");
  std::this_thread::sleep_for(500ms);
  const long before = cpu_ticks(terminal.pid());
  std::this_thread::sleep_for(1s);
  const long used = cpu_ticks(terminal.pid()) - before;
  EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) / 5) << "velmo used more than a fifth of a processor";

  ASSERT_TRUE(terminal.read_until("END\r\n", 60s))
      << terminal.output().size() << " bytes, ending in "
      << terminal.output().substr(terminal.output().size() - std::min<std::size_t>(300, terminal.output().size()));
  std::string numbers;
  for (int n = 1; n <= 20000; ++n) numbers += std::to_string(n) + "\r\n";
  EXPECT_NE(terminal.output().find(numbers + "END\r\n"), std::string::npos)
      << "output was lost";
}

// `ulimit -n` in bash lowers both limits; -S the soft one alone, which velmo raises.
struct DescriptorCase {
  const char* limit;
  bool starts;
};
const DescriptorCase DESCRIPTOR_CASES[] = {
    {"-n 10", false}, {"-n 11", false}, {"-n 12", false}, {"-Sn 10", true}};

TEST(Limits, TooFewDescriptorsRefuseTheStartWithOneLineAndStatusOne) {
  for (const DescriptorCase& c : DESCRIPTOR_CASES) {
    SCOPED_TRACE(c.limit);
    VelmoSession session;
    auto h = session.start_program({"bash", "-c", std::string("ulimit ") + c.limit +
                                                      " && PS1='$ ' exec \"$VELMO\" -- bash --norc --noprofile"});
    if (!c.starts) {
      EXPECT_EQ(h->wait_exit(), 1) << h->screen_dump();
      EXPECT_TRUE(h->screen_contains("velmo: needs ")) << h->screen_dump();
      EXPECT_TRUE(h->screen_contains("open files, the limit is ")) << h->screen_dump();
      continue;
    }
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
    ASSERT_NO_FATAL_FAILURE(pop_up_and_back(*h));
    h->send("exit\r");
    EXPECT_EQ(h->wait_exit(), 0);
  }
}

// Alt-T and Esc over a program that ends on the next line: the pop-up over a
// window that large neither crashes velmo nor holds COMMAND up.
void pop_up_and_leave(PtyHarness& h) {
  h.send(ALT_T);
  std::this_thread::sleep_for(300ms);
  h.send(ESC);
  ASSERT_TRUE(h.wait_quiet(300ms));
  h.send("\r");
  EXPECT_EQ(h.wait_exit(), 0) << h.screen_dump();
}

// The kernel lets a window be far larger than anything that can be emulated:
// COMMAND is given the part that can, and the pop-up opens over it.
TEST(Limits, AHugeWindowIsClampedToWhatCanBeEmulated) {
  VelmoSession session;
  auto h = session.start_program(
      {"bash", "-c",
       "stty rows 30000 cols 30000 && exec \"$VELMO\" -- sh -c "
       "'printf \"\\033[?1049h\\033[Hsize \"; stty size; read line; printf \"\\033[?1049l\"'"});
  ASSERT_TRUE(h->wait_for_text("size 1000 1000")) << h->screen_dump();
  pop_up_and_leave(*h);
}

// Under AddressSanitizer nothing runs in a small address space: these use the
// optimised build that make test builds beside the tests.
std::string optimised_velmo() {
  const char* build = std::getenv("VELMO_PROGRAM_BUILD");
  std::string path = build != nullptr ? std::string(build) + "/velmo" : "";
  return !path.empty() && ::access(path.c_str(), X_OK) == 0 ? path : "";
}

TEST(Limits, TooLittleMemoryAtTheStartIsOneLineAndStatusOne) {
  const std::string velmo = optimised_velmo();
  if (velmo.empty()) GTEST_SKIP() << "VELMO_PROGRAM_BUILD does not name the optimised build";
  VelmoSession session;
  auto h = session.start_program(
      {"bash", "-c", "ulimit -v 30000 && exec " + velmo + " -- sh; echo never"});
  EXPECT_EQ(h->wait_exit(), 1) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("velmo: cannot start: ")) << h->screen_dump();
}

TEST(Limits, AHugeWindowInASmallAddressSpaceStillOpensTheList) {
  const std::string velmo = optimised_velmo();
  if (velmo.empty()) GTEST_SKIP() << "VELMO_PROGRAM_BUILD does not name the optimised build";
  VelmoSession session;
  auto h = session.start_program(
      {"bash", "-c",
       "stty rows 3000 cols 3000 && ulimit -v 400000 && exec " + velmo +
           " -- sh -c 'printf \"\\033[?1049hsize \"; stty size; read line; printf \"\\033[?1049l\"'"});
  ASSERT_TRUE(h->wait_for_text("size ")) << h->screen_dump();
  pop_up_and_leave(*h);
}

}  // namespace
}  // namespace velmo::testing
