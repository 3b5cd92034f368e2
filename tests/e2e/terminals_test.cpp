// The screen comes back on terminals of every kind: with an alternate screen or
// without one (a vt100, the Linux console, GNU screen by default), and for a
// program that switches to the alternate screen without clearing or moving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

struct Outer {
  const char* name;
  const char* term;
  bool alternate_screen;
  bool answers;  // cursor position, device attributes, DECRQM where it has the mode
};

const Outer OUTER_TERMINALS[] = {
    {"vt100 without alternate screen, silent", "vt100", false, false},
    {"Linux console, answering but for DECRQM", "linux", false, true},
    {"xterm with alternate screen, answering", "xterm-256color", true, true},
    {"vt100 entry on a terminal that says it has one", "vt100", true, true},
};

PtyOptions outer_options(const VelmoSession& session, const Outer& outer,
                         std::vector<std::string> args) {
  PtyOptions options = session.options(std::move(args));
  options.environment.emplace_back("TERM", outer.term);
  options.alternate_screen = outer.alternate_screen;
  options.answer_queries = outer.answers;
  return options;
}


bool typed_line_runs(const PtyHarness& h) {
  for (int row = 0; row + 1 < h.rows(); ++row)
    if (h.row_text(row) == "$ echo hello" && h.row_text(row + 1) == "hello") return true;
  return false;
}

TEST(Terminals, TheShellComesBackWithOrWithoutAnAlternateScreen) {
  for (const Outer& outer : OUTER_TERMINALS) {
    SCOPED_TRACE(outer.name);
    VelmoSession session;
    std::vector<std::string> args = bash_command();
    PtyHarness h(outer_options(session, outer, args));
    ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
    h.send("printf '\\033[1;33mYELLOW\\033[0m \\033[44;37mBLUE\\033[0m\\n'; seq 1 30\r");
    ASSERT_TRUE(h.wait_for_text("30"));
    ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
    h.send("echo hel");
    ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return p.cursor().column == 10; }));

    ASSERT_NO_FATAL_FAILURE(pop_up_and_back(h));
    ASSERT_NO_FATAL_FAILURE(pop_up_and_back(h));
    h.send("lo\r");
    EXPECT_TRUE(h.wait_for(typed_line_runs)) << h.screen_dump();
  }
}

// A full-screen program and its later output, against the same program on the same
// terminal without velmo.
TEST(Terminals, AFullScreenProgramComesBackWithOrWithoutAnAlternateScreen) {
  const std::string script =
      "printf '\\033[?1049h\\033[H\\033[2J\\033[1;1HTOP \\033[41mRED\\033[0m"
      "\\033(0lqqk\\033(B\\033[3;20r\\033[20;1HREADY'; "
      "while [ ! -e go ]; do sleep 0.02; done; "
      "seq 1 30; printf '\\033(0tqqu\\033(B\\033[r\\033[25;1Hbottom'; : > done; sleep 30";
  for (const Outer& outer : OUTER_TERMINALS) {
    SCOPED_TRACE(outer.name);
    VelmoSession reference_session;
    reference_session.dir().write_file("go", "");
    PtyOptions reference_options = outer_options(reference_session, outer, {});
    reference_options.argv = {"sh", "-c", script};
    PtyHarness reference(reference_options);
    ASSERT_TRUE(reference.wait_for(
        [&](const PtyHarness&) { return path_exists(reference_session.dir() / "done"); }));
    ASSERT_TRUE(reference.wait_quiet(200ms));
    const Snapshot expected = reference.snapshot();

    VelmoSession session;
    PtyHarness h(outer_options(session, outer, {"--", "sh", "-c", script}));
    ASSERT_TRUE(h.wait_for_text("READY")) << h.screen_dump();
    h.send(ALT_T);
    ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
    session.dir().write_file("go", "");
    ASSERT_TRUE(h.wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); }));
    h.send(ESC);
    EXPECT_TRUE(wait_for_snapshot(h, expected))
        << describe_difference(expected, h.snapshot()) << h.screen_dump();
  }
}

// Right after velmo's banner, a program takes the alternate screen without
// clearing it or moving the cursor: it draws below the banner, and comes back there.
TEST(Terminals, AnAlternateScreenStartsWhereTheCursorReallyWas) {
  VelmoSession session;
  const Outer outer{"xterm", "xterm-256color", true, true};
  PtyHarness h(outer_options(
      session, outer,
      {"--", "sh", "-c",
       "tput smcup; echo 'Menu: 1) a 2) b'; printf 'choice? '; read x; echo \"got $x\"; sleep 30"}));
  ASSERT_TRUE(h.wait_for_text("choice? ")) << h.screen_dump();
  const int menu_row = h.cursor().row - 1;
  ASSERT_GT(menu_row, 0) << h.screen_dump();
  ASSERT_EQ(h.row_text(menu_row), "Menu: 1) a 2) b");
  ASSERT_NO_FATAL_FAILURE(pop_up_and_back(h));
  h.send("b\r");
  EXPECT_TRUE(h.wait_for_row(menu_row + 2, "got b")) << h.screen_dump();
}

// Shifted F-keys that only the terminal's terminfo entry names, and xterm's F11,
// which is no Shift-F1 there.
TEST(Terminals, FunctionKeysAsTheTerminfoEntryNamesThem) {
  struct Case {
    const char* term;
    const char* ignored;     // a key that must change nothing
    const char* shift_f10;   // SAVE without a prompt
  };
  const Case cases[] = {
      {"cons25", "", "\x1b[f"},
      // F11 and F12: were they Shift-F1 and Shift-F2, the status text would change
      {"xterm-256color", "\x1b[23~\x1b[24~", "\x1b[21;2~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    VelmoSession session;
    const Outer outer{c.term, c.term, true, true};
    PtyHarness h(outer_options(session, outer, {"--", "sh", "-c", "echo READY; sleep 30"}));
    ASSERT_TRUE(h.wait_for_text("READY")) << h.screen_dump();
    h.send(ALT_T);
    ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
    ASSERT_TRUE(h.wait_quiet(100ms));
    if (*c.ignored != '\0') {
      const Snapshot list = h.snapshot();
      h.send(c.ignored);
      ASSERT_TRUE(h.wait_quiet(200ms));
      EXPECT_EQ(h.snapshot(), list) << describe_difference(list, h.snapshot());
    }
    h.send(c.shift_f10);
    const std::string path = session.dir() / "THINGS.2DO";
    EXPECT_TRUE(h.wait_for([&](const PtyHarness&) { return read_file_bytes(path).size() == 73; }))
        << h.screen_dump();
  }
}

bool have_gnu_screen() { return std::system("screen -v >/dev/null 2>&1") == 0; }

// GNU screen as it comes: no alternate screen, no answer to DECRQM.
TEST(Terminals, InsideGnuScreenWithItsDefaults) {
  if (!have_gnu_screen()) GTEST_SKIP() << "GNU screen is not installed";
  VelmoSession session;
  const std::string sockets = session.dir().make_dir("screens", 0700);
  PtyOptions options = session.options(bash_command());
  options.argv.insert(options.argv.begin(), {"screen", "-q", "-c", "/dev/null"});
  options.environment.emplace_back("SCREENDIR", sockets);
  options.answer_queries = true;
  PtyHarness h(options);
  ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
  h.send("seq 1 30\r");
  ASSERT_TRUE(h.wait_for_text("30"));
  ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
  h.send("echo hel");
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return p.cursor().column == 10; }));
  ASSERT_NO_FATAL_FAILURE(pop_up_and_back(h));
  h.send("lo\r");
  EXPECT_TRUE(h.wait_for(typed_line_runs)) << h.screen_dump();
}

}  // namespace
}  // namespace velmo::testing
