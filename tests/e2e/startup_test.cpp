// Starting velmo from a shell: the banner, the switches it refuses, the exit
// status it hands back, and the environments it must refuse to run in.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// Starts velmo in a fresh session for each case and checks the banner rows, the exit status and
// the files left behind. The command it is given follows "--" and leaves a trace, either a word on
// the screen or a file named "ran", which shows whether velmo got as far as running it. Refused
// starts are expected to print the banner, give a nonzero status and leave no "ran".
std::vector<std::string> quiet_command(const std::string& script) {
  return {"--", "sh", "-c", script};
}

TEST(Startup, BannerOfFourLinesThenTheCommand) {
  struct Case {
    std::vector<std::string> switches;
    const char* last_line;
  };
  for (const Case& c : {Case{{}, BANNER_ALT_T}, Case{{"i=20"}, BANNER_ALT_T},
                        Case{{"I=59"}, BANNER_USER_KEY}}) {
    VelmoSession session;
    std::vector<std::string> args = c.switches;
    // The switches have to stand before the "--", since what follows it is the command.
    for (auto& word : quiet_command("echo STARTED; sleep 30")) args.push_back(word);
    auto h = session.start(args);
    ASSERT_TRUE(h->wait_for_text("STARTED")) << h->screen_dump();
    EXPECT_EQ(h->row_text(0), BANNER_TOP);
    EXPECT_EQ(h->row_text(1), BANNER_MIDDLE);
    EXPECT_EQ(h->row_text(2), BANNER_MIDDLE);
    EXPECT_EQ(h->row_text(3), c.last_line);
    // The command's first output comes right under the banner, with no blank row between.
    EXPECT_EQ(h->row_text(4), "STARTED") << h->screen_dump();
  }
}

TEST(Startup, InvalidSwitchesAreReportedAndVelmoStillStarts) {
  VelmoSession session;
  std::vector<std::string> args = {"X=1", "T1", "--bogus", "=5"};
  for (auto& word : quiet_command("echo STARTED; sleep 30")) args.push_back(word);
  auto h = session.start(args);
  ASSERT_TRUE(h->wait_for_text("STARTED")) << h->screen_dump();
  EXPECT_EQ(h->row_text(0), "Invalid switch: X=1");
  EXPECT_EQ(h->row_text(1), "Invalid switch: T1");
  EXPECT_EQ(h->row_text(2), "Invalid switch: --bogus");
  EXPECT_EQ(h->row_text(3), "Invalid switch: =5");
  // Four refused words take rows 0 to 3, one each and in the order given, which moves the banner
  // to rows 4 to 7.
  EXPECT_EQ(h->row_text(4), BANNER_TOP);
  EXPECT_EQ(h->row_text(7), BANNER_ALT_T) << h->screen_dump();

  h->send(ALT_T);
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
}

TEST(Startup, ExitsWithTheCommandsStatus) {
  struct Case {
    const char* script;
    int status;
  };
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 255", 255},
                        Case{"kill -TERM $$", 128 + 15}}) {
    VelmoSession session;
    auto h = session.start(quiet_command(c.script));
    EXPECT_EQ(h->wait_exit(), c.status) << c.script << "\n" << h->screen_dump();
  }
}

TEST(Startup, PutsTheTerminalSettingsBackWhenTheCommandEnds) {
  VelmoSession session;
  // stty -g prints all the settings as one string, so a plain comparison finds any change. The
  // outer shell takes it before and after velmo on the same terminal.
  auto h = session.start_program({"sh", "-c",
                          "before=$(stty -g); \"$VELMO\" -- sh -c 'exit 0'; echo \"rc=$?\"; "
                          "[ \"$(stty -g)\" = \"$before\" ] && echo SAME || echo CHANGED; sleep 30"});
  ASSERT_TRUE(h->wait_for_text("rc=")) << h->screen_dump();
  // Waiting for either word lets a failure show at once instead of after the timeout.
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.screen_contains("SAME") || p.screen_contains("CHANGED");
  })) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains(BANNER_ALT_T)) << "velmo did not install\n" << h->screen_dump();
  // The banner is printed on a refused start too, so the zero status is needed to show that the
  // command ran.
  EXPECT_TRUE(h->screen_contains("rc=0")) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("SAME")) << h->screen_dump();
}

// The line ends are bare newlines because these bytes are read from a pipe or a file, where no
// terminal adds carriage returns.
const std::string BANNER_LINES = std::string(BANNER_TOP) + "\n" + BANNER_MIDDLE + "\n" +
                                 BANNER_MIDDLE + "\n" + BANNER_ALT_T + "\n";

bool one_line(const std::string& text) {
  // The first newline must also be the last character: "a\n" passes, "a\nb\n" and "a" do not. The
  // empty check is needed because size() - 1 would wrap round to npos, the very value find gives
  // when there is no newline.
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(Startup, RefusesWhenStandardStreamsAreNotATerminal) {
  {
    SCOPED_TRACE("every stream on a pipe, as from a script");
    VelmoSession session;
    PipedResult piped = run_with_pipes(session.options(quiet_command(": > ran")));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, BANNER_LINES);
    EXPECT_TRUE(one_line(piped.err)) << piped.err;
    EXPECT_FALSE(path_exists(session.dir() / "ran"));
  }
  {
    SCOPED_TRACE("input a terminal, output to a file");
    VelmoSession session;
    // Only velmo's own output goes to the files; the outer shell still writes its status to the
    // terminal, where the test can wait for it.
    auto h = session.start_program(
        {"sh", "-c", "\"$VELMO\" -- sh -c ': > ran' > out 2> err; echo \"rc=$?\"; sleep 30"});
    ASSERT_TRUE(h->wait_for_text("rc=")) << h->screen_dump();
    EXPECT_TRUE(h->screen_contains("rc=1")) << h->screen_dump();
    EXPECT_EQ(read_file_bytes(session.dir() / "out"), BANNER_LINES);
    std::string err = read_file_bytes(session.dir() / "err");
    EXPECT_TRUE(one_line(err)) << err;
    EXPECT_FALSE(path_exists(session.dir() / "ran"));
  }
}

// A runtime directory that someone else could read, own or redirect would let
// another user talk to the resident copy: velmo must refuse to start.
TEST(Startup, RefusesARuntimeDirectoryThatIsNotPrivate) {
  struct Case {
    const char* name;
    // Each function puts one unsuitable thing at run/velmo before velmo starts.
    bool (*prepare)(const VelmoSession&);  // false: cannot be set up here
  };
  const Case cases[] = {
      {"mode 0755", [](const VelmoSession& s) { return !s.dir().make_dir("run/velmo", 0755).empty(); }},
      {"symbolic link",
       [](const VelmoSession& s) {
         // The target is itself private, so the link is the only reason left to refuse.
         std::string target = s.dir().make_dir("elsewhere", 0700);
         return ::symlink(target.c_str(), (s.runtime_dir() + "/velmo").c_str()) == 0;
       }},
      {"a plain file", [](const VelmoSession& s) { return !s.dir().write_file("run/velmo", "").empty(); }},
      {"another user's",
       [](const VelmoSession& s) {
         std::string path = s.dir().make_dir("run/velmo", 0700);
         // Only root can give a directory away, so for other users this case is noted and passed
         // over. The mode stays 0700, which leaves the owner as the only thing wrong.
         return ::getuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VelmoSession session;
    if (!c.prepare(session)) {
      std::printf("[   NOTE   ] %s: cannot be set up by this user; not checked\n", c.name);
      // Going on to the next case keeps the others checked; GTEST_SKIP would leave the whole test.
      continue;
    }
    // The sleep keeps a velmo that did start running into the wait, so a missing status points to
    // a wrong start.
    auto h = session.start(quiet_command(": > ran; sleep 30"));
    std::optional<int> status = h->wait_exit();
    ASSERT_TRUE(status.has_value()) << "velmo started anyway\n" << h->screen_dump();
    EXPECT_NE(*status, 0);
    EXPECT_EQ(h->row_text(3), BANNER_ALT_T) << h->screen_dump();
    EXPECT_TRUE(h->screen_contains(session.runtime_dir() + "/velmo"))
        << "the message should name the directory\n" << h->screen_dump();
    EXPECT_FALSE(path_exists(session.dir() / "ran"));
  }
}

}  // namespace
}  // namespace velmo::testing
