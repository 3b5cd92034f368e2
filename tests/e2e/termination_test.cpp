// velmo told to stop while the list is open gives the terminal back as it found it.
#include <gtest/gtest.h>
#include <signal.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

TEST(Termination, ATermSignalWhileTheListIsOpenPutsTheShellScreenBack) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send("echo before");
  ASSERT_TRUE(h->wait_for_text("$ echo before")) << h->screen_dump();
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  ASSERT_TRUE(h->modes().alternate_screen);

  ::kill(h->pid(), SIGTERM);
  auto status = h->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(h->modes().alternate_screen) << "the list was left on the screen";
  EXPECT_TRUE(h->screen_contains("$ echo before")) << h->screen_dump();
  EXPECT_FALSE(h->screen_contains("Things To Do")) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
