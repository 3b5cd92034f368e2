// Closing the list puts back exactly what was there before: every cell, the
// cursor, the terminal modes the program had set, and whatever the program
// wrote meanwhile; and the program carries on as if nothing had happened.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {


TEST(ScreenRestore, ShellPromptWithAHalfTypedLine) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  // Colours, and enough lines that some went into the scrollback.
  h->send("printf '\\033[1;33mYELLOW\\033[0m \\033[44;37mBLUE\\033[0m\\n'; seq 1 30\r");
  ASSERT_TRUE(h->wait_for_text("30"));
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send("echo hel");
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.row_text(p.cursor().row) == "$ echo hel" && p.cursor().column == 10;
  })) << h->screen_dump();

  pop_up_and_back(*h);
  pop_up_and_back(*h);  // the second time over the screen the first one gave back

  h->send("lo\r");
  // On the bottom row the command line scrolls up by one as it runs.
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) {
    for (int row = 0; row + 1 < p.rows(); ++row)
      if (p.row_text(row) == "$ echo hello" && p.row_text(row + 1) == "hello") return true;
    return false;
  })) << h->screen_dump();
}

TEST(ScreenRestore, ProgramWithKeyboardMouseAndCursorModes) {
  VelmoSession session;
  // Application cursor keys and keypad, mouse reporting, bracketed paste, a
  // hidden underline cursor, a scroll region, and text in 256 colours.
  auto h = session.start({"--", "sh", "-c",
                          "printf '\\033[?1h\\033=\\033[?1002h\\033[?2004h\\033[4 q\\033[?25l"
                          "\\033[38;5;202;48;5;17mORANGE\\033[0m\\n\\033[3;20r\\033[10;5HREADY'; "
                          "sleep 30"});
  ASSERT_TRUE(h->wait_for_text("READY")) << h->screen_dump();
  ModeInfo modes = h->modes();
  ASSERT_TRUE(modes.application_cursor_keys && modes.bracketed_paste && modes.mouse != 0);
  pop_up_and_back(*h);
}

TEST(ScreenRestore, FullScreenProgramAndItsModes) {
  VelmoSession session;
  std::string lines;
  for (int k = 1; k <= 200; ++k) lines += "line " + std::to_string(k) + "\n";
  session.dir().write_file("numbers.txt", lines);
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send("less numbers.txt\r");
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.row_text(0) == "line 1" && p.row_text(23) == "line 24" && p.modes().alternate_screen;
  })) << h->screen_dump();
  ASSERT_TRUE(h->wait_quiet(100ms));  // less has drawn its prompt line too

  pop_up_and_back(*h);
  EXPECT_TRUE(h->modes().alternate_screen);
  EXPECT_TRUE(h->modes().application_cursor_keys) << "less asked for application cursor keys";

  // less still reads its keys: one line down, then quit back to the shell.
  h->send("\x1bOB");
  ASSERT_TRUE(h->wait_for_row(0, "line 2")) << h->screen_dump();
  h->send("q");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  EXPECT_FALSE(h->modes().alternate_screen);
  EXPECT_TRUE(h->screen_contains("$ less numbers.txt")) << h->screen_dump();
  EXPECT_FALSE(h->screen_contains("line 1")) << "the shell's screen was not put back\n"
                                             << h->screen_dump();
}

TEST(ScreenRestore, OutputWrittenWhileTheListIsOpenIsShownAfterwards) {
  struct Case {
    const char* name;
    const char* output;  // written by the command while the list is up
    std::vector<std::string> last_rows;  // rows 20-23 afterwards
  };
  const Case cases[] = {
      {"one line", "echo LATE-TEXT", {}},
      {"more than fills the screen", "seq 1 20000", {"19997", "19998", "19999", "20000"}},
      {"more than velmo keeps", "seq 1 200000", {"199997", "199998", "199999", "200000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VelmoSession session;
    // The command waits for the file "go" before writing, so the output is
    // sure to come while the list is up; "done" says it is all written.
    auto h = session.start({"--", "sh", "-c",
                            std::string("echo READY; while [ ! -e go ]; do sleep 0.02; done; ") +
                                c.output + "; : > done; sleep 30"});
    ASSERT_TRUE(h->wait_for_text("READY")) << h->screen_dump();
    h->send(ALT_T);
    ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
    const Snapshot list = h->snapshot();

    session.dir().write_file("go", "");
    ASSERT_TRUE(h->wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); },
                            60s));
    h->wait_quiet(100ms);
    EXPECT_EQ(h->snapshot(), list) << "the command's output broke into the list\n"
                                   << describe_difference(list, h->snapshot());

    h->send(ESC);
    if (c.last_rows.empty()) {
      ASSERT_TRUE(h->wait_for_text("LATE-TEXT")) << h->screen_dump();
      EXPECT_EQ(h->row_text(5), "LATE-TEXT") << h->screen_dump();
      EXPECT_EQ(h->row_text(4), "READY");
    } else {
      ASSERT_TRUE(h->wait_for_row(23, c.last_rows.back(), 30s)) << h->screen_dump();
      for (int k = 0; k < 4; ++k) EXPECT_EQ(h->row_text(20 + k), c.last_rows[k]);
      EXPECT_EQ(h->row_text(24), "");
      EXPECT_EQ(h->cursor().row, 24);
      EXPECT_EQ(h->cursor().column, 0);
    }
  }
}

// A full-screen program that keeps drawing while the list is up: afterwards
// the screen is exactly what the same program leaves on a terminal without
// velmo in between.
TEST(ScreenRestore, FullScreenOutputWhileOpenMatchesARunWithoutVelmo) {
  const std::string script =
      "printf '\\033[?1049h\\033[2J\\033[HFULL\\033[?1h\\033='; "
      "while [ ! -e go ]; do sleep 0.02; done; "
      "printf '\\033[5;5HUPDATED \\033[1;31mRED\\033[0m\\033[3;20r\\033[20;1H'; seq 1 30; "
      "printf '\\033[r\\033[1;1H\\033[2L\\033[44mBLUE\\033[K\\033[0m\\033[?25l\\033[7;9H'; "
      ": > done; sleep 30";

  const Snapshot expected = screen_without_velmo(script);

  VelmoSession session;
  auto h = session.start({"--", "sh", "-c", script});
  ASSERT_TRUE(h->wait_for_row(0, "FULL")) << h->screen_dump();
  pop_up_while_it_draws(session, *h, expected);
}

}  // namespace
}  // namespace velmo::testing
