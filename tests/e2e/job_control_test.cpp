// velmo as a job of an interactive shell: stopped and continued, or started in
// the background and brought to the front. Each time the outer terminal ends
// up in velmo's raw mode and COMMAND's terminal in the settings it started with.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// The interactive shell's one child: velmo.
pid_t only_child(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

bool is_raw(const PtyHarness& h) {
  const termios settings = h.terminal_settings();
  return (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (settings.c_iflag & ICRNL) == 0;
}

bool row_is(const PtyHarness& h, std::string_view text) {
  for (int row = 0; row < h.rows(); ++row)
    if (h.row_text(row) == text) return true;
  return false;
}

std::unique_ptr<PtyHarness> interactive_shell(const VelmoSession& session) {
  auto h = session.start_program({"bash", "--norc", "--noprofile", "-i"});
  EXPECT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  return h;
}

TEST(JobControl, AfterAStopAndFgTheTerminalIsRawAgainAndTheListOpens) {
  VelmoSession session;
  auto h = interactive_shell(session);
  h->send("\"$VELMO\" -- bash --norc --noprofile\r");
  ASSERT_TRUE(h->wait_for_text("Press ALT-T for Velmo")) << h->screen_dump();
  ASSERT_TRUE(h->wait_for(is_raw)) << h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  const pid_t velmo = only_child(h->pid());
  ASSERT_GT(velmo, 0);

  ASSERT_EQ(::kill(velmo, SIGTSTP), 0);
  ASSERT_TRUE(h->wait_for_text("Stopped")) << h->screen_dump();
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return !is_raw(p); }));
  h->send("fg\r");
  EXPECT_TRUE(h->wait_for(is_raw)) << "the terminal stayed in the shell's settings";
  h->send("\recho ro''und\r");
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return row_is(p, "round"); })) << h->screen_dump();
  h->send(ALT_T);
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  h->send(ESC);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return !list_shown(p); })) << h->screen_dump();
  h->send("exit\r");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
}

// A stop while the list is open: the shell's "Stopped" lands on the list's
// screen, and fg draws the list again whole.
TEST(JobControl, AStopWhileTheListIsOpenRedrawsItOnFg) {
  VelmoSession session;
  auto h = interactive_shell(session);
  h->send("\"$VELMO\" -- bash --norc --noprofile\r");
  ASSERT_TRUE(h->wait_for(is_raw)) << h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  const pid_t velmo = only_child(h->pid());
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  // The terminal's answer to the pop-up's question is velmo's, not the shell's.
  ASSERT_TRUE(h->wait_quiet(300ms));
  ASSERT_EQ(::kill(velmo, SIGTSTP), 0);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return !is_raw(p); }));
  // velmo puts the terminal back before it stops: what is typed before the
  // shell tells of the stop may still be velmo's to read.
  ASSERT_TRUE(h->wait_for_text("Stopped")) << h->screen_dump();
  h->send("clear; fg\r");
  EXPECT_TRUE(h->wait_for(is_raw)) << h->screen_dump();
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  h->send(ESC);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return !list_shown(p); })) << h->screen_dump();
  h->send("exit\r");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
}

TEST(JobControl, StartedInTheBackgroundItWaitsForTheForegroundBeforeTakingTheTerminal) {
  VelmoSession session;
  auto h = interactive_shell(session);
  h->send("\"$VELMO\" -- bash --norc --noprofile &\r");
  ASSERT_TRUE(h->wait_for_text("Press ALT-T for Velmo")) << h->screen_dump();
  // The shell tells of the stop with its next prompt, once velmo has got as far.
  bool stopped = false;
  for (int attempt = 0; attempt < 30 && !stopped; ++attempt) {
    h->send("\r");
    stopped = h->wait_for_text("Stopped", 500ms);
  }
  ASSERT_TRUE(stopped) << h->screen_dump();
  h->send("fg\r");
  ASSERT_TRUE(h->wait_for(is_raw)) << h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send("stty -a | grep -qw -- -echo && echo ECHO-OF''F || echo ECHO-O''N\r");
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return row_is(p, "ECHO-ON") || row_is(p, "ECHO-OFF"); }))
      << h->screen_dump();
  EXPECT_TRUE(row_is(*h, "ECHO-ON")) << "COMMAND's terminal has no echo\n" << h->screen_dump();
  h->send("exit\r");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
