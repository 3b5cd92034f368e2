// List files and done files through the real terminal, in the session's
// scratch directory: SAVE's bytes, the list back after a restart, GET's
// extension, MARK's done record, DIR, relative names after a cd, and a save
// that meets a full disk.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/small_disk.h"
#include "velmo_session.h"

namespace velmo::testing {
namespace {

// Reads 53 columns of row 21 from column 14 and cuts the trailing blanks. On a blank row
// find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty string.
std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The terminal is not started with the fixture, so a test can first put files in the scratch
// directory or choose its own options. h is declared after session and is therefore destroyed
// before it.
struct FilesSession : ::testing::Test {
  VelmoSession session;
  std::unique_ptr<PtyHarness> h;

  // A second call replaces the harness of the first. A failed ASSERT returns only from the helper,
  // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void start(std::vector<std::string> switches = {}) {
    h = session.start_shell(std::move(switches));
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  void pop_up(const std::string& status) {
    h->send(ALT_T);
    ASSERT_NO_FATAL_FAILURE(wait_for_message("", status));
  }
  // The whole trimmed message must match, not a part of it. A message that already reads so before
  // the keys take effect also satisfies the wait, so the text must be one that the keys bring
  // about.
  void wait_for_message(std::string_view keys, const std::string& message) {
    h->send(keys);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) { return message_text(p) == message; }))
        << "waiting for \"" << message << "\"\n" << h->screen_dump();
  }
  // Polls for the size alone, as another process writes the file; callers compare the bytes
  // afterwards.
  void wait_for_file(const std::string& path, std::size_t size) {
    ASSERT_TRUE(h->wait_for([&](const PtyHarness&) { return read_file_bytes(path).size() == size; }))
        << path << " holds " << read_file_bytes(path).size() << " bytes\n" << h->screen_dump();
  }
  // Expects the prompt straight after Esc, so it suits only a list without unsaved changes;
  // otherwise a question would come first.
  void leave() {
    h->send(ESC);
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
};

TEST_F(FilesSession, SaveThenTheSameListAfterARestart) {
  const std::string today = today_month_day();
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  h->send(CTRL_ENTER);
  ASSERT_NO_FATAL_FAILURE(wait_for_message("Buy milk", "THINGS.2DO     2 Tasks      Press F1 for Help."));
  // The status line shows the count but not the typed text, so the row itself is awaited before
  // saving.
  ASSERT_TRUE(h->wait_for_row(5, "║ " + today + " │      Buy milk")) << h->screen_dump();
  h->send(SHIFT_F10);
  const std::string path = session.dir() / "THINGS.2DO";
  // Two records of 73 bytes each, the new task first.
  ASSERT_NO_FATAL_FAILURE(wait_for_file(path, 146));
  EXPECT_EQ(read_file_bytes(path), list_record(today, "   ", "Buy milk", "00:00") +
                                       list_record(today, "A1*", "Update Things-To-Do List", "00:15"));
  ASSERT_NO_FATAL_FAILURE(leave());  // saved: no question
  // The first session has to end before start() opens another on the same directory.
  h->send("exit\r");
  ASSERT_TRUE(h->wait_exit().has_value());

  ASSERT_NO_FATAL_FAILURE(start({"F=THINGS.2DO"}));
  ASSERT_NO_FATAL_FAILURE(pop_up("THINGS.2DO     2 Tasks      Press F1 for Help."));
  EXPECT_EQ(h->row_text(5, 15, 8), "Buy milk");
  EXPECT_EQ(h->row_text(6, 15, 24), "Update Things-To-Do List");
}

TEST_F(FilesSession, GetOffersANameWithoutFullStopAgainWithItsExtension) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  // The name is padded so that the hint keeps its column: 4 + 10 + 24 + 14 = 52 characters.
  // NOSUCH.2DO is also 10 long, hence the same 24 blanks below.
  ASSERT_NO_FATAL_FAILURE(wait_for_message(F9, "GET>THINGS.2DO" + std::string(24, ' ') + "<ENTER> to get"));
  h->send(CTRL_BKSP);
  // The first Enter only completes the name and offers it again; the second one tries to open the
  // file.
  ASSERT_NO_FATAL_FAILURE(wait_for_message(std::string("NOSUCH") + ENTER,
                                           "GET>NOSUCH.2DO" + std::string(24, ' ') + "<ENTER> to get"));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ENTER, "Can't open file - Press key to continue..."));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ESC, STATUS_TEXT));  // back to the list
}

TEST_F(FilesSession, MarkCreatesTheDoneFileWithOneRecord) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(F5, "MARK TO>THINGS.DUN"));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ENTER, "MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit"));
  h->send("D");
  const std::string path = session.dir() / "THINGS.DUN";
  ASSERT_NO_FATAL_FAILURE(wait_for_file(path, 73));
  const std::string done = read_file_bytes(path);
  EXPECT_EQ(done.substr(0, 2), "\r\n");
  // The NUL is appended as a char because a literal "DUN\0" would be cut at its NUL when made into
  // a string. The last field checked, 6 bytes from 67, ends the record at 73.
  EXPECT_EQ(done.substr(8, 4), std::string("DUN") + '\0');
  EXPECT_EQ(done.substr(12, 24), "Update Things-To-Do List");
  EXPECT_EQ(done.substr(67, 6), today_month_day() + '\0');
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ESC, STATUS_TEXT));
}

TEST_F(FilesSession, DirListsTheFiles) {
  // The pattern is matched without regard to case, so beta.2do counts and other.dun does not: 2
  // files, though all are empty.
  session.dir().write_file("ALPHA.2DO", "");
  session.dir().write_file("beta.2do", "");
  session.dir().write_file("other.dun", "");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(F3, "DIR>*.2DO"));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ENTER, "2 files found - press key to continue..."));
  EXPECT_EQ(h->row_text(5, 10, 12), "ALPHA.2DO   ");
  EXPECT_EQ(h->row_text(6, 10, 12), "beta.2do    ");
  ASSERT_NO_FATAL_FAILURE(wait_for_message(" ", STATUS_TEXT));
  EXPECT_EQ(h->row_text(5, 15, 24), "Update Things-To-Do List");
}

TEST_F(FilesSession, ARelativeNameLandsInTheShellsCurrentDirectory) {
  session.dir().make_dir("elsewhere");
  ASSERT_NO_FATAL_FAILURE(start());
  h->send("cd elsewhere\r");
  // Awaiting the echoed command first helps to tell the prompt after cd from the one before it.
  ASSERT_TRUE(h->wait_for_text("$ cd elsewhere")) << h->screen_dump();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(F10, "SAVE>THINGS.2DO" + std::string(22, ' ') + "<ENTER> to save"));
  h->send(CTRL_BKSP);
  h->send(std::string("HERE") + ENTER);
  ASSERT_NO_FATAL_FAILURE(wait_for_file(session.dir() / "elsewhere/HERE.2DO", 73));
  // The name must follow the shell's directory, not the one the session started in.
  EXPECT_FALSE(path_exists(session.dir() / "HERE.2DO"));
}

// The message, and the old list as it was with nothing beside it.
TEST_F(FilesSession, ASaveOnAFullDiskKeepsTheOldList) {
  const SmallDisk disk(session.dir() / "disk", 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system takes root";
  session.dir().make_dir("disk/lists", 0755);
  const std::string old = list_record("01/02", "A1 ", "Old task", "00:10");
  const std::string list = session.dir().write_file("disk/lists/THINGS.2DO", old);
  // Filled only after the old list is written, which itself needs room. The filler lies outside
  // lists, so it does not enter the count of entries below.
  disk.fill_with(disk.path() + "/filler");
  std::vector<std::string> args = bash_command();
  PtyOptions options = session.options(args);
  // Makes A: stand for the lists directory on the small disk. start() takes only switches, so the
  // harness is built by hand here.
  options.environment.emplace_back("VELMO_DRIVE_A", disk.path() + "/lists");
  h = std::make_unique<PtyHarness>(options);
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(pop_up(STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(wait_for_message(F10, "SAVE>THINGS.2DO" + std::string(22, ' ') + "<ENTER> to save"));
  h->send(CTRL_BKSP);
  // The list never read that file: it asks first.
  ASSERT_NO_FATAL_FAILURE(
      wait_for_message(std::string("A:THINGS.2DO") + ENTER, "THINGS.2DO exists: replace it? [Y/N]"));
  ASSERT_NO_FATAL_FAILURE(wait_for_message("y", "Can't write to file - Press key to continue..."));
  EXPECT_EQ(read_file_bytes(list), old);
  // One entry means that only the old list is there; a partial or temporary file left by the
  // failed save would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path() + "/lists"),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_NO_FATAL_FAILURE(wait_for_message(ESC, STATUS_TEXT));
}

}  // namespace
}  // namespace velmo::testing
