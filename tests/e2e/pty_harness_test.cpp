// The instrument the end-to-end tests read velmo with, checked against plain
// programs whose behaviour is known.
#include "support/pty_harness.h"

#include <signal.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

// Runs small sh scripts whose effects are known beforehand and checks what the harness reports of
// them: screen, modes, snapshots, exit status and process cleanup. A script that stays alive
// leaves a mark after its setup, such as a word or a cursor position; the test waits for that mark
// before it checks anything, because output arrives at its own pace. The closing sleeps hold the
// terminal open meanwhile.
PtyOptions shell(const std::string& script, int rows = 25, int columns = 80) {
  PtyOptions options;
  options.argv = {"sh", "-c", script};
  options.rows = rows;
  options.columns = columns;
  return options;
}

TEST(PtyHarness, ShowsTextColoursAndCursorAsATerminalWould) {
  PtyHarness h(shell("printf '\\033[1;31mRED\\033[0m plain\\033[38;2;170;170;170m+\\033[5;10H'; "
                     "sleep 30"));
  // The cursor move ends the output, so its arrival means the text before it has been processed.
  // Escape sequences count from 1 and the harness from 0: 5;10 becomes row 4, column 9.
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return p.cursor().row == 4; }))
      << h.screen_dump();
  EXPECT_EQ(h.row_text(0), "RED plain+");
  CellInfo red = h.cell(0, 0);
  EXPECT_EQ(red.glyph, "R");
  EXPECT_TRUE(red.bold);
  EXPECT_EQ(red.foreground.index, 1);
  // Column 4 is the "p" of "plain", the first letter after the reset; column 9 is the "+".
  EXPECT_TRUE(h.cell(0, 4).foreground.is_default);
  EXPECT_EQ(h.cell(0, 9).foreground.rgb, rgb_of(0xAAAAAA));
  EXPECT_EQ(h.cell(0, 9).foreground.index, -1);
  EXPECT_EQ(h.cursor().column, 9);
  EXPECT_NE(h.raw_output().find("\x1b[1;31mRED"), std::string::npos);
}

TEST(PtyHarness, AnswersTheProgramsQueriesUnlessSilent) {
  // The program reads the replies to a cursor-position and a device-attributes
  // query as they come, however they are split, up to the attributes' final
  // "c"; a silence of 3 s ends it, which a real terminal would never leave.
  for (const bool answers : {true, false}) {
    // Raw mode comes before the queries, so replies are neither echoed nor held back for a
    // newline. od spells the escape byte as 033 and tr joins the pieces, which makes a cursor
    // reply read 033[1;1R on the screen.
    PtyOptions options = shell("stty raw -echo min 0 time 30; printf '\\033[6n\\033[c'; r=; "
                               "while b=$(dd bs=64 count=1 2>/dev/null | od -An -c | tr -d ' \\n'); "
                               "[ -n \"$b\" ]; do r=\"$r$b\"; case $r in *c) break;; esac; done; "
                               "echo \"$r end\"; sleep 30");
    options.answer_queries = answers;
    PtyHarness h(options);
    ASSERT_TRUE(h.wait_for_text(" end")) << h.screen_dump();
    EXPECT_EQ(h.screen_contains("033[1;1R033[?"), answers) << h.screen_dump();
  }
}

TEST(PtyHarness, ResizeReachesTheProgramAndTheEmulator) {
  // The trap is set before "ready" is printed, so the resize cannot come too early. The shell runs
  // a trap only between commands, hence the short sleeps.
  PtyHarness h(shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(h.wait_for_text("ready"));
  h.resize(30, 100);
  EXPECT_TRUE(h.wait_for_text("30 100")) << h.screen_dump();
  EXPECT_EQ(h.rows(), 30);
  EXPECT_EQ(h.columns(), 100);
  EXPECT_EQ(h.snapshot().cells.size(), 3000u);
}

TEST(PtyHarness, ReportsModesTheProgramSets) {
  PtyHarness h(shell("printf '\\033[?1049h\\033[?1h\\033=\\033[?2004h\\033[?1000h\\033[?25lon'; "
                     "read x; printf '\\033[?1049l\\033[?1l\\033>\\033[?2004l\\033[?1000l"
                     "\\033[?25hoff'; sleep 30"));
  ASSERT_TRUE(h.wait_for_text("on"));
  ModeInfo on = h.modes();
  EXPECT_TRUE(on.alternate_screen);
  EXPECT_TRUE(on.application_cursor_keys);
  EXPECT_TRUE(on.application_keypad);
  EXPECT_TRUE(on.bracketed_paste);
  EXPECT_NE(on.mouse, 0);
  EXPECT_FALSE(h.cursor().visible);

  // The terminal turns the carriage return into the newline that ends the script's read.
  h.send("\r");
  ASSERT_TRUE(h.wait_for_text("off")) << h.screen_dump();
  // Comparing with a default ModeInfo also catches a mode left on that the checks above do not
  // name.
  EXPECT_EQ(h.modes(), ModeInfo{});
  EXPECT_TRUE(h.cursor().visible);
}

TEST(PtyHarness, SnapshotsDifferInAnyCellAndSayWhere) {
  PtyHarness h(shell("printf 'abc'; read x; printf '\\033[1;2H\\033[7mb'; sleep 30"));
  ASSERT_TRUE(h.wait_for_text("abc"));
  Snapshot before = h.snapshot();
  EXPECT_EQ(before, h.snapshot());
  h.send("\r");
  // Same glyph, only reversed, and the cursor moved on.
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return p.cell(0, 1).reverse; }));
  Snapshot after = h.snapshot();
  EXPECT_NE(before, after);
  std::string difference = describe_difference(before, after);
  EXPECT_NE(difference.find("cell (0,1)"), std::string::npos) << difference;
  EXPECT_NE(difference.find("reverse"), std::string::npos) << difference;
}

TEST(PtyHarness, ExitStatusAndLastOutput) {
  struct Case {
    const char* script;
    int status;
  };
  for (const Case& c : {Case{"printf BYE; exit 0", 0}, Case{"printf BYE; exit 7", 7},
                        Case{"printf BYE; kill -TERM $$", 128 + SIGTERM}}) {
    PtyHarness h(shell(c.script));
    EXPECT_EQ(h.wait_exit(), c.status) << c.script;
    // BYE is written just before the exit, so the harness must still read what is left in the
    // terminal after the program has ended.
    EXPECT_TRUE(h.screen_contains("BYE")) << c.script;
  }
}

TEST(PtyHarness, WaitsGiveUpAtTheirTimeout) {
  PtyHarness h(shell("echo quiet; sleep 30"));
  ASSERT_TRUE(h.wait_for_text("quiet"));
  auto started = Clock::now();
  EXPECT_FALSE(h.wait_for_text("never", 200ms));
  EXPECT_FALSE(h.wait_exit(100ms).has_value());
  // The two waits ask for 300 ms together; the wide bound leaves room for a slow machine.
  EXPECT_LT(Clock::now() - started, 5s);
  EXPECT_TRUE(h.wait_quiet(100ms));
}

// Gone, or a zombie waiting for whoever inherited it.
bool running(pid_t pid) {
  std::string stat = read_file_bytes("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold spaces or a ")", so the last one is sought. In "42
  // (sleep) S" it is at 9 and the state letter at 11. An empty read finds none and counts as not
  // running.
  std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

TEST(PtyHarness, DestructionEndsTheWholeProcessGroup) {
  TempDir dir;
  pid_t background = 0;
  {
    // The sleep inherits the ignored HUP, so the terminal's hangup alone does not end it. Without
    // job control it stays in the shell's process group.
    PtyOptions options = shell("trap '' HUP; sleep 300 & echo $! > pid; wait");
    options.directory = dir.path();
    PtyHarness h(options);
    // The shell creates the file before echo fills it, so its mere existence would not be enough.
    ASSERT_TRUE(h.wait_for([&](const PtyHarness&) { return !read_file_bytes(dir / "pid").empty(); }));
    background = std::stoi(read_file_bytes(dir / "pid"));
  }
  PtyHarness waiter(shell("sleep 30"));  // only for its timed wait
  EXPECT_TRUE(waiter.wait_for([&](const PtyHarness&) { return !running(background); }))
      << "pid " << background << " survived";
}

TEST(RunWithPipes, CollectsBothStreamsAndTheStatus) {
  PtyOptions options = shell("[ -t 0 ] || echo 'no tty'; echo err >&2; exit 5");
  PipedResult result = run_with_pipes(options);
  EXPECT_EQ(result.out, "no tty\n");
  EXPECT_EQ(result.err, "err\n");
  EXPECT_EQ(result.status, 5);
}

}  // namespace
}  // namespace velmo::testing
