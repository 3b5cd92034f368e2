// One list for all of a user's terminals: what one terminal adds or changes the
// next pop-up anywhere shows, the hotkey takes the list along from one terminal
// to another, and no ending of any copy loses it. Each terminal is velmo around
// bash in a pseudo-terminal of its own, all in the same HOME, runtime and state
// directories.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

constexpr char ALT_Q[] = "\x1bq";

std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string tasks_status(int tasks) {
  return "THINGS.2DO     " + std::to_string(tasks) + " Tasks      Press F1 for Help.";
}

bool list_up(const PtyHarness& h) {
  return h.row_text(1, 0, 20) == "║" + std::string(LIST_TITLE) && h.row_text(24, 0, 1) == "╚" &&
         h.row_text(24, 79, 1) == "╝";
}

bool row_holds(const PtyHarness& h, int row, const std::string& description) {
  return h.row_text(row, 15, static_cast<int>(description.size())) == description;
}

struct Terminal {
  std::unique_ptr<PtyHarness> h;

  void pop_up(const char* hotkey = ALT_T) {
    h->send(hotkey);
    ASSERT_TRUE(h->wait_for(list_up)) << h->screen_dump();
  }
  void expect_tasks(std::initializer_list<std::string> descriptions) {
    int row = 5;
    for (const std::string& d : descriptions) {
      EXPECT_TRUE(h->wait_for([&](const PtyHarness& p) { return row_holds(p, row, d); }))
          << "row " << row << ": " << d << "\n" << h->screen_dump();
      ++row;
    }
    const int tasks = static_cast<int>(descriptions.size());
    EXPECT_TRUE(h->wait_for([&](const PtyHarness& p) { return message_text(p) == tasks_status(tasks); }))
        << h->screen_dump();
  }
  // A new task above the cursor's, and Esc with N: changed, unsaved, kept.
  void add(const std::string& description) {
    h->send(CTRL_ENTER);
    h->send(description);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) {
      return h->cursor().row >= 5 && row_holds(p, h->cursor().row, description);
    })) << h->screen_dump();
  }
  void leave_unsaved() {
    h->send(ESC);
    ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return message_text(p) == "Save changes? [Y/N]"; }))
        << h->screen_dump();
    h->send("n");
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  void leave() {
    h->send(ESC);
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
};

struct SharedListTest : ::testing::Test {
  VelmoSession session;

  // The list goes to disk just after the screen comes back.
  void wait_until_kept(const PtyHarness& h, const std::string& text) {
    ASSERT_TRUE(h.wait_for([&](const PtyHarness&) {
      return read_file_bytes(session.state_dir() + "/velmo/state-20").find(text) != std::string::npos;
    })) << "never kept: " << text;
  }

  Terminal open(std::vector<std::string> switches = {}) {
    Terminal t{session.start_shell(std::move(switches))};
    EXPECT_TRUE(wait_for_prompt(*t.h)) << t.h->screen_dump();
    return t;
  }
  Terminal open_with(PtyOptions options) {
    Terminal t{std::make_unique<PtyHarness>(std::move(options))};
    EXPECT_TRUE(wait_for_prompt(*t.h)) << t.h->screen_dump();
    return t;
  }
};

// Three terminals, each changing the list in turn: every pop-up shows what
// the others did before it.
TEST_F(SharedListTest, WhatOneTerminalChangesTheNextPopUpAnywhereShows) {
  Terminal a = open(), b = open(), c = open();
  EXPECT_TRUE(b.h->screen_contains("shares the list")) << b.h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());

  ASSERT_NO_FATAL_FAILURE(b.pop_up());
  b.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(b.add("Buy bread"));
  ASSERT_NO_FATAL_FAILURE(b.leave_unsaved());

  ASSERT_NO_FATAL_FAILURE(c.pop_up());
  c.expect_tasks({"Buy bread", "Buy milk", "Update Things-To-Do List"});
  c.h->send(CTRL_BKSP);  // Buy bread goes
  c.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(c.leave_unsaved());

  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  a.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(a.leave());
}

// The hotkey in B while the list is open in A: A's shell has its screen back,
// B shows the list with the cursor where A left it; and back again.
TEST_F(SharedListTest, TheListFollowsTheHotkeyFromTerminalToTerminal) {
  Terminal a = open(), b = open();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  a.h->send(DOWN);
  ASSERT_TRUE(a.h->wait_for([](const PtyHarness& p) { return p.cursor().row == 6; }))
      << a.h->screen_dump();

  ASSERT_NO_FATAL_FAILURE(b.pop_up());
  EXPECT_TRUE(wait_for_prompt(*a.h)) << "A closed without a question\n" << a.h->screen_dump();
  EXPECT_FALSE(a.h->screen_contains("Save changes?")) << a.h->screen_dump();
  b.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  EXPECT_TRUE(b.h->wait_for([](const PtyHarness& p) { return p.cursor().row == 6; }))
      << "at the same place\n" << b.h->screen_dump();

  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  EXPECT_TRUE(wait_for_prompt(*b.h)) << b.h->screen_dump();
  a.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  EXPECT_EQ(a.h->cursor().row, 6);
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());
}

// Inside a step of the list (a prompt, a question, the help), A leaves the
// step as the user would, Esc or N, and then the list; B has it.
TEST_F(SharedListTest, TheHotkeyTakesTheListOutOfAPromptAQuestionAndTheHelp) {
  Terminal a = open(), b = open();
  struct Case {
    const char* name;
    const char* keys;          // into the step, from the list
    const char* shown;         // the step is up
    bool changed;              // the list was changed first
  } cases[] = {
      {"GET's prompt", F9, "GET>THINGS.2DO", false},
      {"the help", "\x1bOP", "HELP: Press any key to continue", false},
      {"Save changes?", ESC, "Save changes? [Y/N]", true},
  };
  int tasks = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(a.pop_up());
    if (c.changed) {
      ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
      ++tasks;
    }
    a.h->send(c.keys);
    ASSERT_TRUE(a.h->wait_for_text(c.shown)) << a.h->screen_dump();
    ASSERT_NO_FATAL_FAILURE(b.pop_up());
    EXPECT_TRUE(wait_for_prompt(*a.h)) << a.h->screen_dump();
    EXPECT_TRUE(b.h->wait_for([&](const PtyHarness& p) { return message_text(p) == tasks_status(tasks); }))
        << b.h->screen_dump();
    if (c.changed)
      ASSERT_NO_FATAL_FAILURE(b.leave_unsaved()) << "B answers for the changes A made";
    else
      ASSERT_NO_FATAL_FAILURE(b.leave());
  }
}

// GET's question whether to save first is not answered for the user: its N
// would load the file over the changes. The list stays in A, and B says so.
TEST_F(SharedListTest, GetsQuestionBeforeALoadKeepsTheList) {
  Terminal a = open(), b = open();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  a.h->send(F9);
  ASSERT_TRUE(a.h->wait_for([](const PtyHarness& p) { return message_text(p) == "Save changes? [Y/N]"; }))
      << a.h->screen_dump();
  b.h->send(ALT_T);
  ASSERT_TRUE(b.h->wait_for_text("The list is open in another terminal")) << b.h->screen_dump();
  EXPECT_EQ(message_text(*a.h), "Save changes? [Y/N]") << a.h->screen_dump();
  EXPECT_TRUE(row_holds(*a.h, 5, "Buy milk")) << a.h->screen_dump();
  b.h->send(" ");
  EXPECT_TRUE(wait_for_prompt(*b.h)) << b.h->screen_dump();
}

// A's pop-up in the printer's error box cannot be left: B says where the list
// is, and A goes on where it was.
TEST_F(SharedListTest, AnErrorBoxKeepsTheListWhereItIs) {
  PtyOptions failing = session.options(bash_command());
  for (auto& [name, value] : failing.environment)
    if (name == "VELMO_PRINTER") value = "|false";
  Terminal a = open_with(failing), b = open();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  a.h->send(F8);
  ASSERT_TRUE(a.h->wait_for([](const PtyHarness& p) { return message_text(p) == "Printer ready? [Y/N]"; }))
      << a.h->screen_dump();
  a.h->send("y");
  ASSERT_TRUE(a.h->wait_for_text("Retry or Abort ?")) << a.h->screen_dump();

  b.h->send(ALT_T);
  ASSERT_TRUE(b.h->wait_for_text("The list is open in another terminal")) << b.h->screen_dump();
  EXPECT_FALSE(list_up(*b.h));
  b.h->send(" ");
  EXPECT_TRUE(wait_for_prompt(*b.h)) << b.h->screen_dump();
  EXPECT_TRUE(a.h->screen_contains("Retry or Abort ?")) << a.h->screen_dump();

  a.h->send("a");
  ASSERT_TRUE(a.h->wait_for([](const PtyHarness& p) { return message_text(p) == tasks_status(1); }))
      << a.h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(b.pop_up());
  EXPECT_TRUE(wait_for_prompt(*a.h)) << a.h->screen_dump();
}

// kill -9 of each copy in turn, each with unsaved changes: the others go on
// with the list, and a start after the last has it back.
TEST_F(SharedListTest, KillingEveryCopyInTurnLosesNothing) {
  Terminal a = open(), b = open();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(wait_until_kept(*a.h, "Buy milk"));
  ::kill(a.h->pid(), SIGKILL);
  ASSERT_TRUE(a.h->wait_exit().has_value());

  ASSERT_NO_FATAL_FAILURE(b.pop_up());
  b.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(b.add("Buy bread"));
  ASSERT_NO_FATAL_FAILURE(b.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(wait_until_kept(*b.h, "Buy bread"));
  Terminal c = open();
  ::kill(b.h->pid(), SIGKILL);
  ASSERT_TRUE(b.h->wait_exit().has_value());
  ASSERT_NO_FATAL_FAILURE(c.pop_up());
  c.expect_tasks({"Buy bread", "Buy milk", "Update Things-To-Do List"});
  ::kill(c.h->pid(), SIGKILL);  // the list open: at most this pop-up is lost
  ASSERT_TRUE(c.h->wait_exit().has_value());

  Terminal d = open();
  EXPECT_TRUE(d.h->screen_contains("is back (THINGS.2DO)")) << d.h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(d.pop_up());
  d.expect_tasks({"Buy bread", "Buy milk", "Update Things-To-Do List"});
}

// A kept state that cannot be read is moved aside, said so, and never loaded.
TEST_F(SharedListTest, ADamagedKeptStateIsMovedAside) {
  const std::string kept = session.state_dir() + "/velmo";
  session.dir().make_dir("state/velmo");
  session.dir().write_file("state/velmo/state-20", "VELMOKPT\x01\x00\x00\x00 cut short");
  Terminal a = open();
  EXPECT_TRUE(a.h->wait_for([&](const PtyHarness& p) {
    return p.raw_output().find("velmo: the kept list " + kept + "/state-20 is damaged; moved aside to " +
                               kept + "/state-20.refused-") != std::string::npos;
  })) << a.h->raw_output();
  bool aside = false;
  for (const auto& entry : std::filesystem::directory_iterator(kept))
    aside |= entry.path().filename().string().starts_with("state-20.refused-");
  EXPECT_TRUE(aside);
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(wait_until_kept(*a.h, "Buy milk"));

  // Damaged while velmo runs: the next pop-up says so, then shows its own last view.
  session.dir().write_file("state/velmo/state-20", "VELMOKPT and then nothing of the kind");
  a.h->send(ALT_T);
  ASSERT_TRUE(a.h->wait_for_text("moved aside to")) << a.h->screen_dump();
  EXPECT_TRUE(a.h->screen_contains("last view of the list is shown.")) << a.h->screen_dump();
  EXPECT_TRUE(a.h->screen_contains("by another version of velmo;")) << a.h->screen_dump();
  a.h->send(" ");
  ASSERT_TRUE(a.h->wait_for(list_up)) << a.h->screen_dump();
  a.expect_tasks({"Buy milk", "Update Things-To-Do List"});
}

// Where the state directory cannot be used, velmo says so in one line and
// goes on with a list of its own, in memory.
TEST_F(SharedListTest, AStateDirectoryThatCannotBeUsedIsSaidAndTheListStaysInMemory) {
  PtyOptions options = session.options(bash_command());
  const std::string file = session.dir().write_file("not-a-directory", "x");
  for (auto& [name, value] : options.environment)
    if (name == "XDG_STATE_HOME") value = file;
  Terminal a = open_with(options);
  EXPECT_TRUE(a.h->wait_for([&](const PtyHarness& p) {
    return p.raw_output().find("velmo: the list is not kept (cannot examine " + file +
                               "/velmo: Not a directory): it lasts while this velmo runs, in "
                               "this terminal alone\r\n") != std::string::npos;
  })) << a.h->raw_output();
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  a.expect_tasks({"Buy milk", "Update Things-To-Do List"});
}

// Alt-T and Alt-Q (I=16) are two resident copies with a list each, in every terminal.
TEST_F(SharedListTest, TwoHotkeysKeepTwoLists) {
  Terminal a = open(), q = open({"I=16"});
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  ASSERT_NO_FATAL_FAILURE(a.add("Buy milk"));
  ASSERT_NO_FATAL_FAILURE(a.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(q.pop_up(ALT_Q));
  q.expect_tasks({"Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(q.add("Call the bank"));
  ASSERT_NO_FATAL_FAILURE(q.leave_unsaved());
  ASSERT_NO_FATAL_FAILURE(a.pop_up());
  a.expect_tasks({"Buy milk", "Update Things-To-Do List"});
  ASSERT_NO_FATAL_FAILURE(a.leave());
  Terminal q2 = open({"I=16"});
  ASSERT_NO_FATAL_FAILURE(q2.pop_up(ALT_Q));
  q2.expect_tasks({"Call the bank", "Update Things-To-Do List"});
}

}  // namespace
}  // namespace velmo::testing
