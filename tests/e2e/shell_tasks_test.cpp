// velmo --add and --list from the shell, inside velmo or not: the task reaches
// the pop-up, the listing and the saved file; every refusal leaves the list as it was.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// A task as --list prints it: columns 2 to 77 of its row, trailing blanks left out.
std::string listed(const std::string& date, const std::string& priority,
                   const std::string& description, int description_columns,
                   const std::string& time) {
  return date + "   " + priority + std::string(5 - priority.size(), ' ') + description +
         std::string(48 - description_columns + 2, ' ') + time + "   " + date + "\n";
}

struct ShellTasks : ::testing::Test {
  VelmoSession session;
  std::unique_ptr<PtyHarness> h;

  void SetUp() override {
    h = session.start_shell();
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  // Runs a command line in the shell and answers its exit status. The mark is
  // typed as done$((N))= so that only the shell's output reads doneN=.
  int run(const std::string& line) {
    const std::string number = std::to_string(++commands_run_);
    const std::string mark = "done" + number + "=";
    h->send(line + "; echo done$((" + number + "))=$?\r");
    std::string status;
    EXPECT_TRUE(h->wait_for([&](const PtyHarness& p) {
      for (int row = 0; row < p.rows(); ++row) {
        std::string text = p.row_text(row);
        if (text.starts_with(mark)) status = text.substr(mark.size());
      }
      return !status.empty();
    })) << line << "\n" << h->screen_dump();
    EXPECT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
    return status.empty() ? -1 : std::stoi(status);
  }
  int commands_run_ = 0;
  std::string file(const std::string& name) const { return read_file_bytes(session.dir() / name); }
  std::string listing() {
    EXPECT_EQ(run("\"$VELMO\" --list >listing"), 0);
    return file("listing");
  }
};

TEST_F(ShellTasks, AddedTasksAreListedShownAndSaved) {
  const std::string today = today_month_day();
  EXPECT_EQ(run("\"$VELMO\" --add Buy milk"), 0);
  EXPECT_EQ(run("\"$VELMO\" --add 'Café ½'"), 0);
  EXPECT_EQ(listing(), listed(today, "", "Buy milk", 8, "00:00") +
                           listed(today, "", "Café ½", 6, "00:00") +
                           listed(today, "A1*", "Update Things-To-Do List", 24, "00:15"));

  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for_text("THINGS.2DO     3 Tasks")) << h->screen_dump();
  EXPECT_EQ(h->row_text(5, 15, 8), "Buy milk");
  EXPECT_EQ(h->row_text(6, 15, 6), "Café ½");
  EXPECT_EQ(h->row_text(7, 15, 24), "Update Things-To-Do List");
  h->send(ESC);
  ASSERT_TRUE(h->wait_for_text("Save changes? [Y/N]")) << "an addition is an unsaved change\n"
                                                       << h->screen_dump();
  h->send("N");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();

  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for_text("THINGS.2DO     3 Tasks")) << h->screen_dump();
  h->send(SHIFT_F10);
  const std::string path = session.dir() / "THINGS.2DO";
  ASSERT_TRUE(h->wait_for([&](const PtyHarness&) { return read_file_bytes(path).size() == 219; }))
      << h->screen_dump();
  EXPECT_EQ(read_file_bytes(path), list_record(today, "   ", "Buy milk", "00:00") +
                                       list_record(today, "   ", "Caf\x82 \xAB", "00:00") +
                                       list_record(today, "A1*", "Update Things-To-Do List", "00:15"));
}

TEST_F(ShellTasks, RefusalsSayWhyAndChangeNothing) {
  const std::string before = listing();
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"\"$VELMO\" --add $'a\\tb'", "velmo: the text holds a control character\n"},
      {"\"$VELMO\" --add $'\\e[2J'", "velmo: the text holds a control character\n"},
      {"\"$VELMO\" --add '☃'", "velmo: the text holds a character that the list cannot show\n"},
      {"\"$VELMO\" --add", "velmo: the text of the task is empty\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string(c.line) + " 2>err"), 1);
    EXPECT_EQ(file("err"), c.message);
  }
  EXPECT_EQ(listing(), before);

  // While the list is popped up, it is the user's alone: the addition waits
  // in the background for the pop-up to be open.
  ASSERT_EQ(run("mkfifo go; (read x <go; \"$VELMO\" --add late 2>late.err; echo $? >late.rc) & true"), 0);
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  const std::string fifo = session.dir() / "go";
  int go = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(go, 0);
  ASSERT_EQ(::write(go, "\n", 1), 1);
  ::close(go);
  ASSERT_TRUE(h->wait_for([&](const PtyHarness&) { return file("late.rc") == "1\n"; }))
      << file("late.rc") << h->screen_dump();
  EXPECT_EQ(file("late.err"), "velmo: the list is popped up; close it first\n");
  h->send(ESC);
  ASSERT_TRUE(wait_for_prompt(*h)) << "nothing unsaved to ask about\n" << h->screen_dump();
  EXPECT_EQ(listing(), before);

  EXPECT_EQ(run("for i in $(seq 99); do \"$VELMO\" --add \"task $i\" || break; done"), 0);
  EXPECT_EQ(run("\"$VELMO\" --add one too many 2>err"), 1);
  EXPECT_EQ(file("err"), "velmo: the list is full\n");
  const std::string full = listing();
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 100);
  EXPECT_EQ(full.find("one too many"), std::string::npos);
}

// The list is the user's, not the terminal's: a script or another terminal,
// with or without a VELMO_KIT, reaches it through the copy's socket in the
// runtime directory; with no copy running, nothing does.
TEST_F(ShellTasks, AScriptOutsideVelmoReachesTheList) {
  auto outside = [&](std::vector<std::string> words, bool with_chain) {
    std::vector<std::string> argv{VELMO_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    PtyOptions options = session.program_options(argv);
    if (with_chain) options.environment.emplace_back("VELMO_KIT", kit_socket(session));
    return run_with_pipes(options);
  };
  for (const bool with_chain : {false, true}) {
    SCOPED_TRACE(with_chain);
    PipedResult added = outside({"--add", with_chain ? "From cron" : "From a script"}, with_chain);
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.err, "");
  }
  PipedResult listed_outside = outside({"--list"}, false);
  EXPECT_EQ(listed_outside.status, 0) << listed_outside.err;
  EXPECT_EQ(listed_outside.out, listing());
  EXPECT_NE(listed_outside.out.find("From a script"), std::string::npos) << listed_outside.out;
  EXPECT_NE(listed_outside.out.find("From cron"), std::string::npos) << listed_outside.out;
  PipedResult other_hotkey = outside({"I=16", "--list"}, false);
  EXPECT_EQ(other_hotkey.status, 1);
  EXPECT_EQ(other_hotkey.err, "velmo: no velmo with this hotkey is running\n");

  h->send("exit\r");
  ASSERT_TRUE(h->wait_exit().has_value());
  PipedResult none = outside({"--add", "Too late"}, false);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "velmo: no velmo with this hotkey is running\n");
}

// The line that the README and the manual page give for ~/.bashrc: velmo in
// the first interactive shell, none in the shell inside it, and leaving that
// shell closes the terminal.
TEST(Bashrc, StartsVelmoOncePerTerminal) {
  VelmoSession session;
  const std::string bin = session.dir() / "bin";
  std::filesystem::create_directory(bin);
  std::filesystem::create_symlink(VELMO_BINARY, bin + "/velmo");
  session.dir().write_file(".bashrc",
             "PATH=$HOME/bin:$PATH\nPS1='$ '\n"
             "[ -z \"$VELMO_KIT\" ] && [[ $- == *i* ]] && velmo && exit\n");
  PtyOptions options = session.program_options({"bash", "-i"});
  std::erase_if(options.environment, [](const auto& e) { return e.first == "SHELL"; });
  options.environment.emplace_back("SHELL", "/bin/bash");
  PtyHarness h(options);
  ASSERT_TRUE(h.wait_for_text(BANNER_ALT_T)) << h.screen_dump();
  ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
  h.send("echo kit=${VELMO_KIT:+set}\r");
  ASSERT_TRUE(h.wait_for_text("kit=set")) << h.screen_dump();
  EXPECT_FALSE(h.screen_contains(BANNER_INSTALLED)) << h.screen_dump();
  h.send("exit\r");
  EXPECT_EQ(h.wait_exit(), 0) << h.screen_dump();
}

}  // namespace
}  // namespace velmo::testing
