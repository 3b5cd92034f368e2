// The rescue on a real temporary directory: where it goes, what it is called,
// that it never replaces a file or uses a directory it should not, and that it
// writes nothing when nothing is unsaved.
#include "host/unix/resident/rescue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "host/unix/relay/terminal_reset.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using testing::read_file_bytes;
using testing::TempDir;

// std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11. A
// tm_isdst of -1 leaves mktime to work out whether daylight saving applies.
std::tm local_time(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return local;
}

// mktime reads the fields as local time, so a file name built from local time shows 0905 whatever
// time zone the tests run in.
std::time_t christmas_eve_morning() {
  std::tm local = local_time(2026, 12, 24, 9, 5);
  return std::mktime(&local);
}

struct RescueTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  RescuePlace place{nullptr, nullptr, ::getuid(), christmas_eve_morning()};
  // Only a path: the directory is not created here, so a test can tell whether the rescue made it.
  // The place keeps a pointer into this string, which must therefore stay unchanged.
  std::string state_home = dir / "state";

  RescueTest() {
    place.state_home = state_home.c_str();
    set_up_first_use(v->editor);
    // Recording the editor's own bytes as those on file makes the list count as saved until a test
    // changes it.
    list_file_bytes(v->editor, v->list_on_file);
  }
  // Alters the editor's copy alone; the difference from list_on_file is what makes the list
  // unsaved.
  void change_the_list() { v->editor.task_at(0).text(DESCRIPTION_OFFSET)[0] = 'X'; }
  std::string saved_bytes() const {
    ListBytes list;
    list_file_bytes(v->editor, list);
    return std::string(list.bytes.data(), list.size);
  }
};

TEST_F(RescueTest, WritesTheChangedListAsSaveWouldInAPrivateDirectory) {
  change_the_list();
  // With no mask, the modes checked below are the ones the rescue itself set. Under a mask of 077,
  // a file requested as 0666 would also end up 0600. The old mask is restored before the first
  // ASSERT, which could leave the test early.
  mode_t old_mask = ::umask(0);
  RescueReport report = rescue_unsaved_list(*v, place);
  ::umask(old_mask);
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.path, state_home + "/velmo/THINGS-20261224-0905.2DO");
  EXPECT_EQ(read_file_bytes(report.path), saved_bytes());
  struct stat info {};
  ASSERT_EQ(::stat((state_home + "/velmo").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(report.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(rescue_message(report),
            "velmo: the unsaved list was rescued to " + report.path + "\n");
}

TEST_F(RescueTest, NothingWhenNothingIsUnsaved) {
  RescueReport report = rescue_unsaved_list(*v, place);
  EXPECT_FALSE(report.attempted());
  EXPECT_EQ(rescue_message(report), "");
  EXPECT_FALSE(testing::path_exists(state_home));

  auto never_shown = std::make_unique<VelmoState>();  // no pop-up, no list
  EXPECT_FALSE(rescue_unsaved_list(*never_shown, place).attempted());
}

// All three rescues share one time and so one stem, THINGS-20261224-0905; the later ones get -2
// and -3. A rescue does not mark the list as saved, or the second call would write nothing.
TEST_F(RescueTest, NeverReplacesAFile) {
  change_the_list();
  const std::string first = rescue_unsaved_list(*v, place).path;
  const std::string second = rescue_unsaved_list(*v, place).path;
  const std::string third = rescue_unsaved_list(*v, place).path;
  EXPECT_EQ(second, state_home + "/velmo/THINGS-20261224-0905-2.2DO");
  EXPECT_EQ(third, state_home + "/velmo/THINGS-20261224-0905-3.2DO");
  EXPECT_EQ(read_file_bytes(first), saved_bytes());
}

TEST_F(RescueTest, RefusesADirectoryItShouldNotUse) {
  change_the_list();
  ASSERT_EQ(::mkdir(state_home.c_str(), 0700), 0);
  const std::string elsewhere = dir.make_dir("elsewhere");
  // The link leads to a real directory, so the refusal must come from the link itself.
  ASSERT_EQ(::symlink(elsewhere.c_str(), (state_home + "/velmo").c_str()), 0);
  RescueReport report = rescue_unsaved_list(*v, place);
  EXPECT_EQ(report.path, "");
  EXPECT_NE(report.error.find("symbolic link"), std::string::npos) << report.error;
  EXPECT_NE(rescue_message(report).find("could not be rescued"), std::string::npos);

  ::unlink((state_home + "/velmo").c_str());
  dir.write_file("state/velmo", "a file");
  report = rescue_unsaved_list(*v, place);
  EXPECT_NE(report.error.find("not a directory"), std::string::npos) << report.error;

  UniqueFd opened;
  // Asking for a user ID one higher makes the test's own directory count as someone else's, with
  // no need for the rights to change its owner.
  EXPECT_NE(open_rescue_directory(elsewhere, ::getuid() + 1, opened).find("another user"),
            std::string::npos);
}

// A null, empty or relative state home counts as unset. With no home directory either, the path is
// empty, and opening that gives an error.
TEST(RescueDirectory, FollowsTheStateHomeElseTheHomeDirectory) {
  EXPECT_EQ(rescue_directory_path("/s", "/home/u"), "/s/velmo");
  EXPECT_EQ(rescue_directory_path(nullptr, "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(rescue_directory_path("", "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(rescue_directory_path("relative", "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(rescue_directory_path(nullptr, nullptr), "");
  UniqueFd opened;
  EXPECT_NE(open_rescue_directory("", ::getuid(), opened), "");
}

TEST(RescueFileStem, TheListFilesNameWithoutDirectoryOrExtension) {
  const std::tm local = local_time(2026, 1, 2, 23, 59);
  // Slash, backslash and drive colon all end the directory part, and only the last extension is
  // dropped, so home.v2.2do keeps home.v2. If no name is left, THINGS stands in; a tab becomes an
  // underscore.
  const struct {
    const char* list_file;
    const char* stem;
  } cases[] = {
      {"THINGS.2DO", "THINGS-20260102-2359"},
      {"A:\\LISTS\\WORK.2DO", "WORK-20260102-2359"},
      {"lists/home.v2.2do", "home.v2-20260102-2359"},
      {"B:PLAIN", "PLAIN-20260102-2359"},
      {"", "THINGS-20260102-2359"},
      {"dir\\.2DO", "THINGS-20260102-2359"},
      {"tab\there", "tab_here-20260102-2359"},
  };
  for (const auto& c : cases) EXPECT_EQ(rescue_file_stem(c.list_file, local), c.stem) << c.list_file;
}

TEST(OuterTerminalReset, UndoesWhatCommandLeftOnAndNothingElse) {
  CommandModes modes;
  EXPECT_EQ(outer_terminal_reset(modes, false), "");

  modes.alternate_screen = true;
  // Each screen has its own stack of kitty keyboard flags, so the order of the reset matters: one
  // pop for the alternate screen, then the switch to the main screen, then two pops there.
  modes.alt_kitty.push(1);
  modes.main_kitty.push(3);
  modes.main_kitty.push(1);
  modes.modify_other_keys = 2;
  modes.cursor_visible = false;
  modes.cursor_style = 4;
  EXPECT_EQ(outer_terminal_reset(modes, false),
            "\x1b[<1u\x1b[?1049l\x1b[<2u\x1b[>4;0m\x1b[0 q\x1b[?25h");

  // With true, modes are switched off even though CommandModes records none of them as on.
  const std::string running = outer_terminal_reset(CommandModes{}, true);
  // The failure message starts one character later, leaving out the ESC so that a terminal prints
  // the sequence instead of obeying it.
  for (const char* off : {"\x1b[?1000l", "\x1b[?1006l", "\x1b[?2004l", "\x1b[?1l", "\x1b>"})
    EXPECT_NE(running.find(off), std::string::npos) << off + 1;
  EXPECT_EQ(running.find("1049"), std::string::npos) << "the main screen is left alone";
  EXPECT_EQ(running.substr(running.size() - 2), "\r\n");
}

}  // namespace
}  // namespace velmo
