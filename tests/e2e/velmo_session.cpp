/*
 * Runs velmo and other programs in pseudo-terminals whose environment points into one scratch
 * directory, and waits for what their screens show. start_shell appends bash and calls start,
 * which goes through options to program_options; start_program joins there directly, so both kinds
 * of program get the same surroundings. The last two functions steer a drawing script through
 * files in that directory: the test writes "go", the script answers with "done".
 */
#include "velmo_session.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <ctime>

namespace velmo::testing {

std::vector<std::string> bash_command() { return {"--", "bash", "--norc", "--noprofile"}; }

// dir_ is declared before runtime_dir_ in the class, so it is already built when this initialiser
// uses it; swapping the members would break that.
VelmoSession::VelmoSession() : runtime_dir_(dir_.make_dir("run", 0700)) {}

PtyOptions VelmoSession::options(std::vector<std::string> args, int rows, int columns) const {
  args.insert(args.begin(), VELMO_BINARY);
  return program_options(std::move(args), rows, columns);
}

std::unique_ptr<PtyHarness> VelmoSession::start_program(std::vector<std::string> argv) const {
  return std::make_unique<PtyHarness>(program_options(std::move(argv)));
}

PtyOptions VelmoSession::program_options(std::vector<std::string> argv, int rows,
                                         int columns) const {
  PtyOptions options;
  options.argv = std::move(argv);
  options.environment = {
      {"HOME", dir_.path()},
      {"XDG_RUNTIME_DIR", runtime_dir_},
      {"XDG_STATE_HOME", state_dir()},
      {"VELMO_PRINTER", dir_ / "printer.out"},
      {"VELMO", VELMO_BINARY},  // for tests that start velmo again from inside
      {"SHELL", "/bin/sh"},
      {"PS1", "$ "},
      {"HISTFILE", dir_ / "history"},
      {"LANG", "C.UTF-8"},
      {"LESSHISTFILE", "-"},
  };
  options.unset = {"VELMO_KIT", "COLORTERM", "TMUX", "LC_ALL", "LESS", "PROMPT_COMMAND"};
  options.directory = dir_.path();
  options.rows = rows;
  options.columns = columns;
  return options;
}

std::unique_ptr<PtyHarness> VelmoSession::start(std::vector<std::string> args, int rows,
                                                int columns) const {
  return std::make_unique<PtyHarness>(options(std::move(args), rows, columns));
}

std::unique_ptr<PtyHarness> VelmoSession::start_shell(std::vector<std::string> switches, int rows,
                                                      int columns) const {
  // The caller's switches have to come before the "--" that bash_command begins with, since the
  // command follows it.
  std::vector<std::string> args = std::move(switches);
  for (auto& word : bash_command()) args.push_back(word);
  return start(std::move(args), rows, columns);
}

bool wait_for_prompt(const PtyHarness& h, Timeout timeout) {
  return h.wait_for(
      [](const PtyHarness& p) {
        // The prompt fills columns 0 and 1, so a cursor in column 2 shows that its blank has
        // arrived too, which the row text does not.
        CursorInfo at = p.cursor();
        return at.column == 2 && p.row_text(at.row) == "$";
      },
      timeout);
}

bool list_shown(const PtyHarness& h, int top, int left) {
  // The 20 cells are one of border and 19 of title. The bottom corners must stand 79 columns apart
  // in the 25th row, so a shifted or clipped frame fails. The status text names 1 task, so a
  // longer list does not match either.
  return h.row_text(top + 1, left, 20) == "║" + std::string(LIST_TITLE) &&
         h.row_text(top + 21, left + 14, 46) == STATUS_TEXT &&
         h.row_text(top + 24, left, 1) == "╚" && h.row_text(top + 24, left + 79, 1) == "╝";
}

bool wait_for_snapshot(const PtyHarness& h, const Snapshot& expected, Timeout timeout) {
  return h.wait_for([&expected](const PtyHarness& p) { return p.snapshot() == expected; },
                    timeout);
}

std::string today_month_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::strftime(text, sizeof text, "%m/%d", &local);
  return text;
}

std::string list_record(const std::string& date, const std::string& priority,
                        std::string description, const std::string& time) {
  // resize cuts as well as pads. With a date and time of five characters and a priority of three,
  // the record has 73 bytes: 2 for the line end, 66 of text and 5 NULs.
  description.resize(48, ' ');
  std::string bytes = "\r\n";
  for (const std::string& field : {date, priority, description, time, date}) (bytes += field) += '\0';
  return bytes;
}

std::string kit_socket(const VelmoSession& session) {
  std::string directory = session.runtime_dir() + "/velmo";
  std::string found;
  if (DIR* listing = ::opendir(directory.c_str())) {
    // The last match read wins; no match, or a directory that cannot be opened, gives an empty
    // string.
    while (dirent* entry = ::readdir(listing))
      if (std::string_view(entry->d_name).starts_with("kit-")) found = directory + "/" + entry->d_name;
    ::closedir(listing);
  }
  return found;
}

void pop_up_and_back(PtyHarness& h) {
  const Snapshot before = h.snapshot();
  const int scrollback = h.scrollback_lines();
  h.send(ALT_T);
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
  h.send(ESC);
  EXPECT_TRUE(wait_for_snapshot(h, before))
      << describe_difference(before, h.snapshot()) << h.screen_dump();
  EXPECT_EQ(h.scrollback_lines(), scrollback) << "the pop-up changed the scrollback";
}

Snapshot screen_without_velmo(const std::string& shell_script) {
  VelmoSession session;
  session.dir().write_file("go", "");
  auto reference = session.start_program({"sh", "-c", shell_script});
  EXPECT_TRUE(reference->wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); }));
  // Output may still be on its way when "done" appears, so the screen is taken only after a quiet
  // spell.
  EXPECT_TRUE(reference->wait_quiet(200ms));
  return reference->snapshot();
}

void pop_up_while_it_draws(VelmoSession& session, PtyHarness& h, const Snapshot& expected) {
  h.send(ALT_T);
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); }))
      << "the list is shifted or clipped\n" << h.screen_dump();
  // "go" is written only once the list is up, so that the drawing falls under it, and Esc waits
  // for "done".
  session.dir().write_file("go", "");
  ASSERT_TRUE(h.wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); }));
  h.send(ESC);
  EXPECT_TRUE(wait_for_snapshot(h, expected)) << describe_difference(expected, h.snapshot()) << h.screen_dump();
}

}  // namespace velmo::testing
