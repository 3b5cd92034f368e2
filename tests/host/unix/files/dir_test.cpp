// DIR over real files in a scratch directory: the pages of 60 names, the
// closing count, the remembered pattern and what is never listed.
#include <unistd.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "commands/file_command_rig.h"
#include "host/unix/files/host_file_store.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

struct DirRig : EditorRig {
  TempDir dir;
  HostFileStore store{[this] { return dir.path(); }};
  DirRig() : EditorRig(3) { popup.files = &store; }

  void make_files(int count, const char* extension = "2DO") {
    for (int n = 0; n < count; ++n) {
      char name[16];
      // The zero padding makes name order equal number order, so a test can tell from a file's
      // number where on the page it must stand.
      std::snprintf(name, sizeof name, "F%03d.%s", n, extension);
      dir.write_file(name, "");
    }
  }
  void run(KeyStroke key, const std::vector<KeyStroke>& then) {
    keys.script.push(key);
    for (KeyStroke k : then) keys.script.push(k);
    handle_next_key(popup);
  }
  // The screens pile up over the runs of one rig, so after a second run an index has to be taken
  // from the end.
  int last() const { return static_cast<int>(keys.seen.size()) - 1; }
  std::string message(int k) const {
    std::string text = row_text(keys.seen.at(k), MESSAGE_ROW, 14, 53);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string name_at(int k, int row, int column) const {
    std::string text = row_text(keys.seen.at(k), row, column, 12);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST(Dir, SevenFilesColumnByColumnAndTheCount) {
  DirRig rig;
  rig.make_files(7);
  rig.make_files(2, "DUN");
  rig.run(F(3), {ENTER_KEY, ascii_key('x')});
  EXPECT_EQ(rig.message(1), "DIR>*.2DO");
  EXPECT_EQ(rig.message(2), "7 files found - press key to continue...");
  for (int n = 0; n < 7; ++n) EXPECT_EQ(rig.name_at(2, 5 + n, 10), "F00" + std::to_string(n) + ".2DO");
  EXPECT_EQ(rig.name_at(2, 12, 10), "");
  // The window in the highlight colour over the list, whose frame stays.
  const Screen& shown = rig.keys.seen.at(2);
  // The listing covers rows 5 to 19 and columns 10 to 69. B3h at column 8 is the frame's vertical
  // bar in code page 437.
  for (int row = 5; row <= 19; ++row) {
    EXPECT_EQ(attribute_row(shown, row, 0x07, 0x70).substr(10, 60), std::string(60, 'h')) << row;
    EXPECT_EQ(shown.at(row, 8).character, 0xB3);
  }
  EXPECT_TRUE(shown.cursor_hidden());
  // Afterwards the list and the status text are back.
  EXPECT_EQ(window_difference(rig), "");
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 22), "THINGS.2DO     3 Tasks");
}

TEST(Dir, NoMatchingFile) {
  DirRig rig;
  rig.make_files(3, "DUN");
  const Screen before = rig.screen;
  rig.run(SHIFT_F3, {ascii_key('x')});
  // Shift-F3 asks for no pattern but uses the remembered one, so the first screen after the
  // command key is already the result.
  EXPECT_EQ(rig.message(1), "No files found - press key to continue...");
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(row_text(rig.keys.seen.at(1), row), row_text(before, row));
  EXPECT_EQ(std::string(rig.v->dir_pattern.data()), "*.2DO");
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 22), "THINGS.2DO     3 Tasks");
}

TEST(Dir, SixtyFilesFillOnePageWithoutWaiting) {
  DirRig rig;
  rig.make_files(60);
  rig.run(SHIFT_F3, {ascii_key('x')});
  ASSERT_EQ(rig.keys.seen.size(), 2u);
  EXPECT_EQ(rig.message(1), "60 files found - press key to continue...");
  EXPECT_EQ(rig.name_at(1, 5, 10), "F000.2DO");
  EXPECT_EQ(rig.name_at(1, 19, 10), "F014.2DO");
  // A column holds 15 names and the next starts 16 cells to the right: F015 opens the second at 10
  // + 16 = 26, and F059, being 3 * 15 + 14, ends the fourth at 58.
  EXPECT_EQ(rig.name_at(1, 5, 26), "F015.2DO");
  EXPECT_EQ(rig.name_at(1, 19, 58), "F059.2DO");
}

TEST(Dir, TheSixtyFirstNameOnItsOwnPage) {
  DirRig rig;
  rig.make_files(61);
  rig.run(SHIFT_F3, {ESC_KEY, ascii_key('x')});  // Esc cannot cut the listing short
  ASSERT_EQ(rig.keys.seen.size(), 3u);
  EXPECT_EQ(rig.message(1), " Press any key for more...");
  EXPECT_EQ(rig.name_at(1, 19, 58), "F059.2DO");
  EXPECT_EQ(rig.message(2), "61 files found - press key to continue...");
  // The second page starts on a cleared window: below F060 and in the next column nothing of the
  // first page may remain.
  EXPECT_EQ(rig.name_at(2, 5, 10), "F060.2DO");
  EXPECT_EQ(rig.name_at(2, 6, 10), "");
  EXPECT_EQ(rig.name_at(2, 5, 26), "");
}

TEST(Dir, HiddenFilesAndDirectoriesAreLeftOut) {
  DirRig rig;
  rig.make_files(2);
  rig.dir.write_file(".secret.2do", "");
  // Both names match *.2DO, so only the kind of entry can keep them out of the count.
  rig.dir.make_dir("folder.2do");
  rig.run(SHIFT_F3, {ascii_key('x')});
  EXPECT_EQ(rig.message(1), "2 files found - press key to continue...");
}

TEST(Dir, AnEmptyEntryListsEverythingAndIsOfferedNextTime) {
  DirRig rig;
  rig.make_files(2);
  rig.dir.write_file("README", "");
  // Ctrl-Backspace clears the offered pattern, so Enter confirms an empty entry, which then counts
  // as *.*.
  rig.run(F(3), {CTRL_BKSP, ENTER_KEY, ascii_key('x')});
  EXPECT_EQ(rig.message(rig.last()), "3 files found - press key to continue...");
  EXPECT_EQ(rig.name_at(rig.last(), 7, 10), "README");
  rig.run(F(3), {ESC_KEY});
  EXPECT_EQ(rig.message(rig.last()), "DIR>*.*");
  EXPECT_EQ(rig.keys.script.remaining(), 0u);  // Esc at the prompt searched nothing
  EXPECT_EQ(window_difference(rig), "");
}

TEST(Dir, APatternWithADirectoryListsNamesAlone) {
  DirRig rig;
  rig.dir.make_dir("old");
  rig.dir.write_file("old/WORK.DUN", "");
  rig.run(F(3), std::vector{CTRL_BKSP} + typed("OLD\\*.DUN") + std::vector{ENTER_KEY, ascii_key('x')});
  const int last = rig.last();
  EXPECT_EQ(rig.message(last), "1 files found - press key to continue...");
  EXPECT_EQ(rig.name_at(last, 5, 10), "WORK.DUN");
  EXPECT_EQ(std::string(rig.v->dir_pattern.data()), "OLD\\*.DUN");
}

TEST(Dir, ALongHostNameStaysInItsColumn) {
  DirRig rig;
  rig.dir.write_file("a-rather-long-name.2do", "");
  // With the long name at row 5, b10 to b23 fill rows 6 to 19 and b24 opens the second column.
  // Names are cut to 12 characters, with ~ marking the cut and a short extension kept.
  for (int n = 0; n < 15; ++n) rig.dir.write_file("b" + std::to_string(10 + n) + ".2do", "");
  rig.dir.write_file("zzzzzzzzzzzzzzzzzzzz", "");
  rig.run(F(3), {CTRL_BKSP, ENTER_KEY, ascii_key('x')});
  const int k = rig.last();
  EXPECT_EQ(rig.name_at(k, 5, 10), "a-rathe~.2do");
  EXPECT_EQ(row_text(rig.keys.seen.at(k), 5, 10, 16), "a-rathe~.2do    ");  // its column only
  EXPECT_EQ(rig.name_at(k, 5, 26), "b24.2do");
  EXPECT_EQ(rig.name_at(k, 6, 26), "zzzzzzzzzzz~");
}

}  // namespace
}  // namespace velmo::testing
