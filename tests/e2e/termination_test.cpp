// Every way velmo ends: a signal, COMMAND's exit, the terminal going away, a
// SIGKILL. The outer terminal gets its settings back wherever velmo can still
// act, and a list with unsaved changes comes back at the next start whatever
// the ending.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

constexpr char TWO_TASKS[] = "THINGS.2DO     2 Tasks      Press F1 for Help.";

std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The list is up, whatever its status line says.
bool list_up(const PtyHarness& h) {
  return h.row_text(1, 0, 20) == "║" + std::string(LIST_TITLE) && h.row_text(24, 0, 1) == "╚" &&
         h.row_text(24, 79, 1) == "╝";
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// A process's parent and its command name, from /proc; no parent when it is gone.
struct ProcessEntry {
  pid_t parent = 0;
  std::string name;
};

ProcessEntry process_entry(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // "pid (name) state ppid ...": the name may hold blanks and parentheses.
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return {};
  ProcessEntry entry{0, line.substr(open + 1, close - open - 1)};
  char state = 0;
  std::istringstream rest(line.substr(close + 1));
  rest >> state >> entry.parent;
  return entry;
}

// True once a process running `name` is a grandchild of `grandparent` (COMMAND's
// child): it has replaced the shell's fork, so it has the signal handling of its own.
bool grandchild_runs(pid_t grandparent, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string file = entry.path().filename();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessEntry process = process_entry(std::stoi(file));
    if (process.name == name && process.parent != 0 &&
        process_entry(process.parent).parent == grandparent)
      return true;
  }
  return false;
}

// velmo around bash, with the list popped up and changed the same way each time.
struct Resident {
  VelmoSession session;
  std::unique_ptr<PtyHarness> h;

  void start(std::vector<std::string> args = bash_command()) {
    h = session.start(std::move(args));
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  void wait_for_message(std::string_view keys, const std::string& message) {
    h->send(keys);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) { return message_text(p) == message; }))
        << "waiting for \"" << message << "\"\n" << h->screen_dump();
  }
  void pop_up() {
    h->send(ALT_T);
    ASSERT_TRUE(h->wait_for(list_up)) << h->screen_dump();
  }
  void change_the_list() {
    ASSERT_NO_FATAL_FAILURE(pop_up());
    h->send(CTRL_ENTER);
    ASSERT_NO_FATAL_FAILURE(wait_for_message("Buy milk", TWO_TASKS));
    ASSERT_TRUE(h->wait_for_row(5, "Buy milk")) << h->screen_dump();
  }
  // Esc, and N to "Save changes?": the changes stay in memory only.
  void leave_without_saving() {
    ASSERT_NO_FATAL_FAILURE(wait_for_message(ESC, "Save changes? [Y/N]"));
    h->send("n");
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  std::string kept_dir() const { return session.state_dir() + "/velmo"; }
  // The list goes to disk just after the screen comes back.
  void wait_until_kept(const std::string& text) {
    ASSERT_TRUE(h->wait_for([&](const PtyHarness&) {
      return read_file_bytes(kept_dir() + "/state-20").find(text) != std::string::npos;
    })) << "never kept: " << text;
  }
};

// ------------------------------------------------------- the terminal's settings

struct SignalCase {
  int signal;
  bool popup_open;
};

std::string case_name(const ::testing::TestParamInfo<SignalCase>& info) {
  std::string name = sigabbrev_np(info.param.signal) != nullptr
                         ? sigabbrev_np(info.param.signal)
                         : "RT" + std::to_string(info.param.signal);
  return name + (info.param.popup_open ? "_ListOpen" : "_AtThePrompt");
}

struct EndingSignal : ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, PutsTheOuterTerminalBackAndEndsAsTheSignalWould) {
  const SignalCase c = GetParam();
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  ASSERT_FALSE(same_settings(r.h->terminal_settings(), r.h->initial_terminal_settings()))
      << "velmo should have the terminal in raw mode";
  if (c.popup_open) {
    ASSERT_NO_FATAL_FAILURE(r.pop_up());
  }

  ::kill(r.h->pid(), c.signal);
  auto status = r.h->wait_exit();
  ASSERT_TRUE(status.has_value()) << "velmo did not end\n" << r.h->screen_dump();
  EXPECT_EQ(*status, 128 + c.signal);
  EXPECT_TRUE(same_settings(r.h->terminal_settings(), r.h->initial_terminal_settings()))
      << "the terminal was left in velmo's raw mode";
  EXPECT_FALSE(r.h->modes().alternate_screen) << r.h->screen_dump();
  EXPECT_TRUE(r.h->cursor().visible);
  EXPECT_FALSE(r.h->screen_contains("Things To Do")) << r.h->screen_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignal,
    ::testing::Values(SignalCase{SIGINT, false}, SignalCase{SIGQUIT, false},
                      SignalCase{SIGUSR1, false}, SignalCase{SIGUSR2, false},
                      SignalCase{SIGALRM, false}, SignalCase{SIGTERM, false},
                      SignalCase{SIGHUP, false}, SignalCase{SIGXCPU, false},
                      SignalCase{SIGVTALRM, false}, SignalCase{SIGPROF, false},
                      SignalCase{SIGIO, false}, SignalCase{SIGPWR, false},
                      SignalCase{SIGSTKFLT, false}, SignalCase{SIGRTMIN, false},
                      SignalCase{SIGRTMAX, false}, SignalCase{SIGINT, true},
                      SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                      SignalCase{SIGUSR1, true}),
    case_name);

// A crash cannot rescue or hang up, but the terminal still gets its settings,
// its main screen and its cursor back. (Under the sanitizers their report
// ends velmo instead of the signal itself.)
TEST(Termination, ACrashWithTheListOpenStillGivesTheTerminalBack) {
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    Resident r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_NO_FATAL_FAILURE(r.pop_up());
    ::kill(r.h->pid(), sig);
    auto status = r.h->wait_exit();
    ASSERT_TRUE(status.has_value()) << r.h->screen_dump();
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(same_settings(r.h->terminal_settings(), r.h->initial_terminal_settings()));
    EXPECT_FALSE(r.h->modes().alternate_screen) << r.h->screen_dump();
    EXPECT_TRUE(r.h->cursor().visible);
  }
}

TEST(Termination, TheKeyboardsCtrlCStillGoesToCommand) {
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  r.h->send("sleep 30; echo not interrupted\r");
  ASSERT_TRUE(r.h->wait_for_text("$ sleep 30")) << r.h->screen_dump();
  // Sent before sleep has replaced bash's fork, Ctrl-C would reach bash's own
  // handler in the child, and sleep would run its 30 seconds.
  ASSERT_TRUE(r.h->wait_for([&](const PtyHarness& h) { return grandchild_runs(h.pid(), "sleep"); }))
      << "sleep never started";
  r.h->send(CTRL_C);
  ASSERT_TRUE(r.h->wait_for_text("^C")) << r.h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*r.h)) << r.h->screen_dump();
  EXPECT_FALSE(r.h->wait_exit(200ms).has_value()) << "velmo ended";
}

TEST(Termination, IgnoredSignalsLeaveVelmoRunning) {
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  for (int sig : {SIGXFSZ, SIGPIPE, SIGURG}) ::kill(r.h->pid(), sig);
  r.h->send("echo still $((1+1))\r");
  ASSERT_TRUE(r.h->wait_for_text("still 2")) << r.h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*r.h)) << r.h->screen_dump();
  EXPECT_FALSE(r.h->wait_exit(200ms).has_value()) << "velmo ended";
}

TEST(Termination, ATermSignalWhileTheListIsOpenPutsTheShellScreenBack) {
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  r.h->send("echo before\r");
  ASSERT_TRUE(r.h->wait_for_text("$ echo before")) << r.h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*r.h)) << r.h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(r.pop_up());
  ASSERT_TRUE(r.h->modes().alternate_screen);

  ::kill(r.h->pid(), SIGTERM);
  ASSERT_TRUE(r.h->wait_exit().has_value());
  EXPECT_FALSE(r.h->modes().alternate_screen) << "the list was left on the screen";
  EXPECT_TRUE(r.h->screen_contains("$ echo before")) << r.h->screen_dump();
  EXPECT_FALSE(r.h->screen_contains("Things To Do")) << r.h->screen_dump();
}

// A full-screen COMMAND's modes do not outlive velmo when velmo ends under it.
TEST(Termination, ASignalUnderAFullScreenCommandTurnsItsModesOff) {
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  r.h->send("printf '\\033[?1049h\\033[?1000h\\033[?2004h\\033[?25lFULL'; sleep 60\r");
  ASSERT_TRUE(r.h->wait_for([](const PtyHarness& p) {
    return p.modes().alternate_screen && p.screen_contains("FULL");
  })) << r.h->screen_dump();
  ::kill(r.h->pid(), SIGTERM);
  ASSERT_TRUE(r.h->wait_exit().has_value());
  EXPECT_EQ(r.h->modes(), ModeInfo{});
  EXPECT_TRUE(r.h->cursor().visible);
}

// ------------------------------------------------------------ the kept list

enum class Ending { Term, HangUpSignal, CommandExit, TerminalCloses, Kill, Segv };

struct KeptCase {
  const char* name;
  Ending ending;
  bool popup_open;  // a pop-up is open, unchanged, at the ending
};

// A second start in the same surroundings, after the first has ended: what it
// says, and the list of its first pop-up.
struct Restart {
  std::unique_ptr<PtyHarness> h;
  explicit Restart(Resident& r) : h(r.session.start(bash_command())) {}
};

struct KeptThroughEndings : ::testing::TestWithParam<KeptCase> {};

// The changes were kept by answering N; then velmo ends one way or another,
// and the next start, with no other velmo running, has them back.
TEST_P(KeptThroughEndings, TheNextStartBringsTheUnsavedListBack) {
  const KeptCase c = GetParam();
  Resident r;
  ASSERT_NO_FATAL_FAILURE(r.start());
  ASSERT_NO_FATAL_FAILURE(r.change_the_list());
  ASSERT_NO_FATAL_FAILURE(r.leave_without_saving());
  ASSERT_NO_FATAL_FAILURE(r.wait_until_kept("Buy milk"));
  if (c.popup_open) {
    ASSERT_NO_FATAL_FAILURE(r.pop_up());
  }
  switch (c.ending) {
    case Ending::Term: ::kill(r.h->pid(), SIGTERM); break;
    case Ending::HangUpSignal: ::kill(r.h->pid(), SIGHUP); break;
    case Ending::CommandExit: r.h->send("exit\r"); break;
    case Ending::TerminalCloses: r.h->hang_up(); break;
    case Ending::Kill: ::kill(r.h->pid(), SIGKILL); break;
    case Ending::Segv: ::kill(r.h->pid(), SIGSEGV); break;
  }
  ASSERT_TRUE(r.h->wait_exit().has_value()) << r.h->screen_dump();
  struct stat info {};
  ASSERT_EQ(::stat(r.kept_dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((r.kept_dir() + "/state-20").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "the kept list is the user's alone";

  Restart again(r);
  ASSERT_TRUE(again.h->wait_for_text("is back (THINGS.2DO)")) << again.h->screen_dump();
  EXPECT_TRUE(std::regex_search(again.h->screen_dump(),
                                std::regex(R"(the unsaved list last changed \d{1,2} \w{3} \d{4} \d\d:\d\d is back)")))
      << again.h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*again.h)) << again.h->screen_dump();
  again.h->send(ALT_T);
  ASSERT_TRUE(again.h->wait_for(list_up)) << again.h->screen_dump();
  EXPECT_TRUE(again.h->wait_for_row(5, "Buy milk")) << again.h->screen_dump();
  EXPECT_TRUE(again.h->wait_for([](const PtyHarness& p) { return message_text(p) == TWO_TASKS; }))
      << again.h->screen_dump();
  again.h->send(ESC);
  EXPECT_TRUE(again.h->wait_for([](const PtyHarness& p) {
    return message_text(p) == "Save changes? [Y/N]";
  })) << "still unsaved\n" << again.h->screen_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, KeptThroughEndings,
    ::testing::Values(KeptCase{"Term", Ending::Term, false},
                      KeptCase{"TermWithTheListOpen", Ending::Term, true},
                      KeptCase{"HupWithTheListOpen", Ending::HangUpSignal, true},
                      KeptCase{"CommandExit", Ending::CommandExit, false},
                      KeptCase{"TerminalCloses", Ending::TerminalCloses, false},
                      KeptCase{"KillWithTheListOpen", Ending::Kill, true},
                      KeptCase{"Kill", Ending::Kill, false},
                      KeptCase{"SegvWithTheListOpen", Ending::Segv, true}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// Nothing unsaved, nothing brought back: a list as it was set up, saved, or
// changed and changed back starts as designed the next time.
TEST(KeptThroughEndings, NothingComesBackWhenNothingIsUnsaved) {
  struct Case {
    const char* name;
    std::string keys;  // typed into the list before Esc
    bool asked;        // Esc asks "Save changes?" (answered N)
  };
  const Case cases[] = {
      {"untouched", "", false},
      {"saved", std::string(CTRL_ENTER) + "Buy milk" + SHIFT_F10, false},
      {"changed back", "x\x7f", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resident r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_NO_FATAL_FAILURE(r.pop_up());
    r.h->send(c.keys);
    if (c.asked) {
      ASSERT_NO_FATAL_FAILURE(r.leave_without_saving());
    } else {
      if (!c.keys.empty()) {
        ASSERT_TRUE(r.h->wait_for([](const PtyHarness& p) { return message_text(p) == TWO_TASKS; }))
            << r.h->screen_dump();
      }
      r.h->send(ESC);
      ASSERT_TRUE(wait_for_prompt(*r.h)) << r.h->screen_dump();
    }
    ::kill(r.h->pid(), SIGKILL);
    ASSERT_TRUE(r.h->wait_exit().has_value());

    Restart again(r);
    ASSERT_TRUE(wait_for_prompt(*again.h)) << again.h->screen_dump();
    EXPECT_FALSE(again.h->screen_contains("is back")) << again.h->screen_dump();
    again.h->send(ALT_T);
    ASSERT_TRUE(again.h->wait_for([](const PtyHarness& p) { return list_shown(p); }));
    EXPECT_TRUE(again.h->wait_for([](const PtyHarness& p) {
      return message_text(p) == STATUS_TEXT;
    })) << "the default list\n" << again.h->screen_dump();
  }
}

// --------------------------------------------------------- the terminal goes

// COMMANDs that ignore their hang-up: one still reads its input (and sees it
// end), one never reads again. velmo ends within its bound either way.
TEST(Termination, VelmoEndsSoonAfterItsTerminalClosesWhateverCommandDoes) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"reads its input", "sys.stdin.read()"},
      {"never reads", "time.sleep(30)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resident r;
    const std::string pid_file = r.session.dir() / "command.pid";
    const std::string program = std::string("import os,signal,sys,time\n") +
                                "signal.signal(signal.SIGHUP, signal.SIG_IGN)\n"
                                "open('" + pid_file + "','w').write(str(os.getpid()))\n"
                                "print('ready', flush=True)\n" + c.script + "\n";
    r.h = r.session.start({"--", "python3", "-c", program});
    ASSERT_TRUE(r.h->wait_for_text("ready")) << r.h->screen_dump();
    const auto closed = Clock::now();
    r.h->hang_up();
    EXPECT_TRUE(r.h->wait_exit(6s).has_value()) << "velmo waits for ever";
    EXPECT_LT(Clock::now() - closed, 5s);
    std::ifstream pid_in(pid_file);
    int command_pid = 0;
    if (pid_in >> command_pid && command_pid > 0) ::kill(command_pid, SIGKILL);
  }
}

}  // namespace
}  // namespace velmo::testing
