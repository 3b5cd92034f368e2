// Files that other users and other velmo processes share, through the real
// terminal: links another user planted in a sticky directory, a working
// directory removed and made again under its name, two terminals marking
// into one done file, SAVE's question before it replaces what the list has
// not seen, a short last record, the prompt after a failed save, and a long
// entry beside the frame.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "velmo_session.h"
#include "support/child_process.h"

namespace velmo::testing {
namespace {

constexpr char SHIFT_F5[] = "\x1b[15;2~";

std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The status text of a list file's name and number of tasks.
std::string status(const std::string& name, int tasks) {
  return name + std::string(15 - name.size(), ' ') + std::to_string(tasks) + " Tasks      Press F1 for Help.";
}

std::string records(char name, int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) bytes += list_record("01/02", "B2 ", name + std::to_string(n), "00:10");
  return bytes;
}

// One terminal with velmo around bash, its files on drive S: when given.
struct Terminal {
  VelmoSession session;
  std::unique_ptr<PtyHarness> h;

  void start(std::vector<std::string> switches = {}, const std::string& drive_s = "") {
    std::vector<std::string> args = bash_command();
    args.insert(args.begin(), switches.begin(), switches.end());
    PtyOptions options = session.options(args);
    if (!drive_s.empty()) options.environment.emplace_back("VELMO_DRIVE_S", drive_s);
    h = std::make_unique<PtyHarness>(options);
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
  void expect(std::string_view keys, const std::string& message) {
    h->send(keys);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) { return message_text(p) == message; }))
        << "waiting for \"" << message << "\"\n" << h->screen_dump();
  }
  void shell(const std::string& command) {
    h->send(command + "\r");
    ASSERT_TRUE(h->wait_for_text("$ " + command)) << h->screen_dump();
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  }
};

void wait_for_size(const PtyHarness& h, const std::string& path, std::size_t size) {
  ASSERT_TRUE(h.wait_for([&](const PtyHarness&) { return read_file_bytes(path).size() == size; }))
      << path << " holds " << read_file_bytes(path).size() << " bytes\n" << h.screen_dump();
}

const std::string SAVE_FAILED = "Can't write to file - Press key to continue...";
const std::string OPEN_FAILED = "Can't open file - Press key to continue...";

TEST(SharedFiles, LinksAnotherUserPlantedInAStickyDirectoryAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user takes root";
  Terminal t;
  const TempDir& dir = t.session.dir();
  ::chmod(dir.path().c_str(), 0711);  // nobody reaches the shared directory, nothing else
  const std::string shared = dir.make_dir("shared", 01777);
  const std::string bashrc = dir.write_file(".bashrc-of-the-user", "alias ls='ls -F'\n");
  const std::string elsewhere = dir / "created-by-mark";
  ASSERT_TRUE(as_nobody([&] {
    return ::symlink(bashrc.c_str(), (shared + "/THINGS.2DO").c_str()) == 0 &&
           ::symlink(elsewhere.c_str(), (shared + "/THINGS.DUN").c_str()) == 0;
  }));
  ASSERT_NO_FATAL_FAILURE(t.start());
  ASSERT_NO_FATAL_FAILURE(t.shell("cd shared"));
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(t.expect(SHIFT_F10, SAVE_FAILED));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(t.expect(SHIFT_F5, OPEN_FAILED));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, STATUS_TEXT));
  EXPECT_EQ(read_file_bytes(bashrc), "alias ls='ls -F'\n");
  EXPECT_FALSE(path_exists(elsewhere));
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/THINGS.2DO"));
}

// The shell's directory is removed and another made under its name: the
// save goes to the removed one, which takes no file, never to the new one.
TEST(SharedFiles, ARemovedWorkingDirectoryIsNotTakenByItsName) {
  Terminal t;
  const std::string work = t.session.dir().make_dir("work");
  ASSERT_NO_FATAL_FAILURE(t.start());
  ASSERT_NO_FATAL_FAILURE(t.shell("cd work"));
  ASSERT_EQ(::rmdir(work.c_str()), 0);
  t.session.dir().make_dir("work", 0777);
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(t.expect(SHIFT_F10, SAVE_FAILED));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, STATUS_TEXT));
  EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST(SharedFiles, TwoTerminalsMarkingIntoOneDoneFileKeepEveryRecord) {
  TempDir shared;
  shared.write_file("A.2DO", records('a', 3));
  shared.write_file("B.2DO", records('b', 3));
  Terminal a, b;
  ASSERT_NO_FATAL_FAILURE(a.start({"F=S:A.2DO"}, shared.path()));
  ASSERT_NO_FATAL_FAILURE(b.start({"F=S:B.2DO"}, shared.path()));
  const std::string marking = "MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit";
  for (Terminal* t : {&a, &b}) {
    ASSERT_NO_FATAL_FAILURE(t->expect(ALT_T, status(t == &a ? "S:A.2DO" : "S:B.2DO", 3)));
    ASSERT_NO_FATAL_FAILURE(t->expect(F5, "MARK TO>S:" + std::string(1, t == &a ? 'A' : 'B') + ".DUN"));
    ASSERT_NO_FATAL_FAILURE(t->expect(std::string(CTRL_BKSP) + "S:THINGS.DUN" + ENTER, marking));
  }
  const std::string done = shared / "THINGS.DUN";
  std::size_t size = 0;
  for (Terminal* t : {&a, &b, &a, &b}) {
    t->h->send("d");
    ASSERT_NO_FATAL_FAILURE(wait_for_size(*t->h, done, size += 73));
  }
  const std::string bytes = read_file_bytes(done);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(bytes.substr(k * 73 + 12, 2), std::string(1, "abab"[k]) + std::to_string(k / 2)) << k;
}

// A new velmo without F= saves over yesterday's list only when told to; so
// does a terminal whose file another terminal has saved since it was read;
// and a file of more than 100 records is loaded as its first 100 with a word.
TEST(SharedFiles, SaveAsksBeforeItReplacesWhatTheListHasNotSeen) {
  Terminal fresh;
  const std::string yesterday = fresh.session.dir().write_file("THINGS.2DO", records('y', 4));
  ASSERT_NO_FATAL_FAILURE(fresh.start());
  ASSERT_NO_FATAL_FAILURE(fresh.expect(ALT_T, STATUS_TEXT));
  ASSERT_NO_FATAL_FAILURE(fresh.expect(SHIFT_F10, "THINGS.2DO exists: replace it? [Y/N]"));
  ASSERT_NO_FATAL_FAILURE(fresh.expect("n", STATUS_TEXT));
  EXPECT_EQ(read_file_bytes(yesterday), records('y', 4));

  TempDir shared;
  const std::string list = shared.write_file("THINGS.2DO", records('s', 2));
  Terminal first, second;
  ASSERT_NO_FATAL_FAILURE(first.start({"F=S:THINGS.2DO"}, shared.path()));
  ASSERT_NO_FATAL_FAILURE(second.start({"F=S:THINGS.2DO"}, shared.path()));
  const std::string two = status("S:THINGS.2DO", 2);
  ASSERT_NO_FATAL_FAILURE(first.expect(ALT_T, two));
  ASSERT_NO_FATAL_FAILURE(second.expect(ALT_T, two));
  second.h->send(CTRL_ENTER);
  ASSERT_NO_FATAL_FAILURE(second.expect("Second's task", status("S:THINGS.2DO", 3)));
  second.h->send(SHIFT_F10);
  ASSERT_NO_FATAL_FAILURE(wait_for_size(*second.h, list, 3 * 73));
  const std::string saved_by_second = read_file_bytes(list);
  ASSERT_NO_FATAL_FAILURE(first.expect(SHIFT_F10, "THINGS.2DO changed on disk: replace it? [Y/N]"));
  ASSERT_NO_FATAL_FAILURE(first.expect("n", two));
  EXPECT_EQ(read_file_bytes(list), saved_by_second);

  const std::string big =
      shared.write_file("BIG.2DO", records('x', 100) + list_record("01/02", "C1 ", "x100", "00:01"));
  Terminal third;
  ASSERT_NO_FATAL_FAILURE(third.start({"F=S:BIG.2DO"}, shared.path()));
  ASSERT_NO_FATAL_FAILURE(third.expect(ALT_T, "Only the first 100 tasks were loaded"));
  ASSERT_NO_FATAL_FAILURE(third.expect(SHIFT_F10, "BIG.2DO has over 100 tasks: replace it? [Y/N]"));
  third.h->send("y");
  ASSERT_NO_FATAL_FAILURE(wait_for_size(*third.h, big, 100 * 73));
}

TEST(SharedFiles, AShortLastRecordSavesNoByteOfTheListBefore) {
  TempDir shared;
  shared.write_file("SECRET.2DO", list_record("01/02", "A1 ", "SECRET bank PIN 1234", "00:10"));
  const std::string tiny = shared.write_file("TINY.2DO", "\r\n01");
  Terminal t;
  ASSERT_NO_FATAL_FAILURE(t.start({"F=S:SECRET.2DO"}, shared.path()));
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, status("S:SECRET.2DO", 1)));
  ASSERT_NO_FATAL_FAILURE(t.expect(F9, "GET>S:SECRET.2DO" + std::string(22, ' ') + "<ENTER> to get"));
  ASSERT_NO_FATAL_FAILURE(
      t.expect(std::string(CTRL_BKSP) + "S:TINY.2DO" + ENTER, status("S:TINY.2DO", 1)));
  EXPECT_EQ(t.h->row_text(5, 15, 20), std::string(20, ' '));
  t.h->send(SHIFT_F10);
  ASSERT_NO_FATAL_FAILURE(wait_for_size(*t.h, tiny, 73));
  EXPECT_EQ(read_file_bytes(tiny).find("SECRET"), std::string::npos);
}

// Shift-F10 onto a name that cannot be written: the key after the message
// shows the prompt with that name, once, and tries nothing until Enter.
TEST(SharedFiles, AfterAFailedSaveTheNextKeyPromptsOnce) {
  TempDir shared;
  shared.make_dir("D.2DO");
  Terminal t;
  ASSERT_NO_FATAL_FAILURE(t.start({"F=S:D.2DO"}, shared.path()));
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, OPEN_FAILED));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, status("S:D.2DO", 1)));
  ASSERT_NO_FATAL_FAILURE(t.expect(SHIFT_F10, SAVE_FAILED));
  const std::string prompt = "SAVE>S:D.2DO" + std::string(25, ' ') + "<ENTER> to save";
  ASSERT_NO_FATAL_FAILURE(t.expect("x", prompt));
  ASSERT_NO_FATAL_FAILURE(t.expect("y", "SAVE>S:D.2DOy" + std::string(24, ' ') + "<ENTER> to save"));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, status("S:D.2DO", 1)));
}

// A default longer than the field (D= with no F= name) and a name typed
// behind it stop at the message line: the frame stays, in this pop-up and
// the next.
TEST(SharedFiles, ALongEntryNeverWritesOverTheFrame) {
  const std::string directory = "S:\\" + std::string(36, 'D') + "\\";
  Terminal t;
  ASSERT_NO_FATAL_FAILURE(t.start({"D=" + directory, "F="}, t.session.dir().path()));
  // The first pop-up tries to load the directory itself, which is no file.
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, OPEN_FAILED));
  ASSERT_NO_FATAL_FAILURE(t.expect(ESC, "               1 Tasks      Press F1 for Help."));
  const std::string frame = "║ Esc=QUIT ║";
  t.h->send(F10);
  ASSERT_TRUE(t.h->wait_for_row(21, "SAVE>" + directory)) << t.h->screen_dump();
  t.h->send("THINGS-WITH-A-VERY-LONG-NAME.2DO");
  ASSERT_TRUE(t.h->wait_for_row(21, "║ F1=HELP  ║  SAVE>" + directory + "THINGS-W ║ Esc=QUIT ║"))
      << t.h->screen_dump();
  t.h->send(ESC);
  t.h->send(ESC);
  ASSERT_TRUE(wait_for_prompt(*t.h)) << t.h->screen_dump();
  ASSERT_NO_FATAL_FAILURE(t.expect(ALT_T, status("", 1)));
  EXPECT_EQ(t.h->row_text(21, 68, 12), frame);
}

}  // namespace
}  // namespace velmo::testing
