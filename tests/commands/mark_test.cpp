// MARK: the done file's default, opening or creating it, the done records,
// marking mode's keys and a failing write.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "file_command_rig.h"

namespace velmo::testing {
namespace {

// Compared whole with the message line, both when marking starts and after a key it refuses.
const char MARKING_MESSAGE[] = "MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit";

TEST(MarkRecords, ThreeTasksDoneIntoANewDoneFile) {
  FileCommandRig rig(4);
  const EditorState& e = rig.editor();
  // Copied before any mark: each mark removes the current task, so the same positions would hold
  // other tasks afterwards.
  const TaskRecord t0 = e.task_at(0), t1 = e.task_at(1), t2 = e.task_at(2);
  rig.run(F(5), {ENTER_KEY});
  // The letters below count as marks only in marking mode, so going on without it would make the
  // later failures misleading.
  ASSERT_EQ(e.editor_mode, MARKING);
  rig.run(ascii_key('D'));
  rig.run(ascii_key('d'));
  rig.run(ascii_key('C'));
  rig.run(ESC_KEY);
  const std::string bytes = rig.file("THINGS.DUN");
  ASSERT_EQ(bytes.size(), 219u);
  EXPECT_EQ(bytes, done_of(t0, "DUN") + done_of(t1, "DUN") + done_of(t2, "CAN"));
  EXPECT_EQ(e.task_count, 1);
  EXPECT_EQ(e.list_modified, 1);
  EXPECT_EQ(e.editor_mode, EDITING);
  EXPECT_FALSE(rig.store.is_open());
}

// The setting is changed while marking is already on, which shows that it is looked up for each
// mark and not once at the start. With the total time shown, the record keeps the task's own time
// text; without it, the clock's time replaces that text, 9 and 7 becoming "09:07".
TEST(MarkRecords, WithTheTotalTimeShownTheEstimateStays) {
  FileCommandRig rig(2);
  rig.v->settings.total_time_mode = 1;
  rig.clock.hour = 14;
  rig.clock.minute = 7;
  const TaskRecord t0 = rig.editor().task_at(0);
  rig.run(SHIFT_F5);
  rig.run(ascii_key('c'));
  EXPECT_EQ(rig.file("THINGS.DUN"), done_of(t0, "CAN", nullptr));
  // And without it, the time of marking with a leading zero.
  rig.v->settings.total_time_mode = 0;
  rig.clock.hour = 9;
  // Read after the first mark, so position 0 now holds what was the second task.
  const TaskRecord t1 = rig.editor().task_at(0);
  rig.run(ascii_key('d'));
  EXPECT_EQ(rig.file("THINGS.DUN").substr(73), done_of(t1, "DUN", "09:07"));
}

TEST(MarkRecords, AnExistingDoneFileKeepsItsRecords) {
  // The first two sizes are whole records, 3 and 959 of them. The last is 65681 bytes, 54 past a
  // record boundary, so the new record has to go at the exact end of the file. A size kept in 16
  // bits would wrap to 145 there and put the record inside the old data.
  for (std::size_t old_size : {73u * 3u, 70007u, 65535u + 73u * 2u}) {  // also 64 KB and more
    SCOPED_TRACE(old_size);
    FileCommandRig rig(2);
    const std::string old(old_size, 'o');
    rig.store.files["things.dun"] = old;
    const TaskRecord t0 = rig.editor().task_at(0);
    rig.run(SHIFT_F5);
    rig.run(ascii_key('D'));
    rig.run(ESC_KEY);
    EXPECT_EQ(rig.file("things.dun"), old + done_of(t0, "DUN"));
    // The name in the store is in lower case while the one offered is THINGS.DUN; a single file at
    // the end shows that they were matched as the same file.
    EXPECT_EQ(rig.store.files.size(), 1u);
  }
}

// The old record must survive as the first 73 bytes, with the new one after it to make 146.
TEST(MarkRecords, AHiddenDoneFileIsNotEmptied) {
  FileCommandRig rig(2);
  rig.store.files[".DUN"] = done_of(rig.editor().task_at(1), "CAN");
  const std::string old = rig.file(".DUN");
  rig.run(F(5), {CTRL_BKSP, ENTER_KEY});  // an empty entry is the name ".DUN"
  rig.run(ascii_key('d'));
  EXPECT_EQ(rig.file(".DUN").substr(0, 73), old);
  EXPECT_EQ(rig.file(".DUN").size(), 146u);
}

// A done file used before wins over the rest. Without one, the list file's name is cut at its
// first full stop and given .DUN, and with no list file either, just the directory is offered for
// the user to complete. Esc at the prompt creates nothing and stays in editing mode.
TEST(MarkDefault, FromTheListFileOrTheLastDoneFile) {
  const struct {
    const char* list_file;
    const char* directory;
    const char* done_file;
    const char* offered;
  } cases[] = {
      {"THINGS.2DO", "", "", "THINGS.DUN"},
      {"C:\\LISTS\\WORK.2DO", "", "", "C:\\LISTS\\WORK.DUN"},
      {"WORK", "", "", "WORK.DUN"},
      {"C:\\LISTS.OLD\\WORK.2DO", "", "", "C:\\LISTS.DUN"},  // the first full stop ends it
      {"", "C:\\LISTS\\", "", "C:\\LISTS\\"},
      {"THINGS.2DO", "", "A:OLD.DUN", "A:OLD.DUN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list_file);
    FileCommandRig rig;
    // Cleared first so that no tail of a longer earlier name stays behind the new one.
    rig.v->settings.default_list_file.fill('\0');
    std::strcpy(rig.v->settings.default_list_file.data(), c.list_file);
    std::strcpy(rig.v->settings.list_directory.data(), c.directory);
    std::strcpy(rig.v->done_file_path.data(), c.done_file);
    rig.run(F(5), {ESC_KEY});
    EXPECT_EQ(rig.message(1), std::string("MARK TO>") + c.offered);
    EXPECT_EQ(rig.editor().editor_mode, EDITING);
    EXPECT_TRUE(rig.store.files.empty());
    // The prompt was written over the status text, so leaving it has to ask for that text again.
    EXPECT_NE(rig.editor().redraw_flags & redraw_status, 0);
  }
}

// Opening alone creates OLD.DUN, empty, and is enough for it to be remembered. The list file then
// changes to OTHER.2DO, yet OTHER.DUN is not offered, because the remembered done file comes
// first.
TEST(MarkDefault, ALaterMarkOffersTheDoneFileUsedBefore) {
  FileCommandRig rig(3);
  rig.run(F(5), entry("OLD"));
  rig.run(ESC_KEY);
  EXPECT_EQ(rig.file("OLD.DUN"), "");
  rig.v->settings.default_list_file.fill('\0');
  std::strcpy(rig.v->settings.default_list_file.data(), "OTHER.2DO");
  rig.run(F(5), {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "MARK TO>OLD.DUN");
}

TEST(MarkingMode, TheMessageTheHighlightAndTheKeys) {
  FileCommandRig rig(3);
  rig.place(1, 6);
  rig.run(SHIFT_F5);
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.editor_mode, MARKING);
  EXPECT_EQ(rig.message(), MARKING_MESSAGE);
  // Columns 15 to 62 of the task's row: 'h' stands for attribute 0x70, 'n' for 0x07.
  EXPECT_EQ(attribute_row(rig.screen, 6, 0x07, 0x70).substr(15, 48), std::string(48, 'h'));
  EXPECT_TRUE(rig.screen.cursor_hidden());
  // Other printable characters beep and write nothing.
  rig.run(ascii_key('x'));
  rig.run(ascii_key(' '));
  EXPECT_EQ(rig.beeps(), 2);
  EXPECT_EQ(rig.file("THINGS.DUN"), "");
  EXPECT_EQ(rig.message(), MARKING_MESSAGE);  // the status text waits
  // Esc: the highlight goes and the done file is closed.
  rig.run(ESC_KEY);
  EXPECT_EQ(e.editor_mode, EDITING);
  EXPECT_EQ(attribute_row(rig.screen, 6, 0x07, 0x70).substr(15, 48), std::string(48, 'n'));
  EXPECT_FALSE(rig.store.is_open());
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(rig.message(), "THINGS.2DO     3 Tasks      Press F1 for Help.");
}

// Marking a standing task writes its done record and takes it off the list, from 3 tasks to 2, but
// the record is also held aside. The save then puts it at the head of the list file just as it was
// before the mark.
TEST(MarkingMode, AStandingTaskIsHeldForTheNextSave) {
  FileCommandRig rig(3);
  std::memcpy(rig.editor().task_at(1).text(PRIORITY_OFFSET), "C*2", 3);
  const TaskRecord standing = rig.editor().task_at(1);
  rig.place(1, 6);
  rig.run(SHIFT_F5);
  rig.run(ascii_key('D'));
  rig.run(ESC_KEY);
  EXPECT_EQ(rig.file("THINGS.DUN"), done_of(standing, "DUN"));
  EXPECT_EQ(rig.editor().task_count, 2);
  EXPECT_EQ(rig.editor().held_start, 99);
  rig.run(SHIFT_F10);
  EXPECT_EQ(rig.file("THINGS.2DO").substr(0, 73), record_of(standing));
}

// The list is never left empty: a default task takes the place of the last one marked. It can be
// marked in turn, which brings the done file to two records, 146 bytes.
TEST(MarkingMode, TheOnlyTaskLeavesTheDefaultTaskAndMarkingGoesOn) {
  FileCommandRig rig(1);
  rig.run(SHIFT_F5);
  rig.run(ascii_key('D'));
  EXPECT_EQ(rig.file("THINGS.DUN").size(), 73u);
  EXPECT_EQ(rig.editor().editor_mode, MARKING);
  EXPECT_EQ(rig.description(0), padded_text("Update Things-To-Do List"));
  rig.run(ascii_key('C'));
  EXPECT_EQ(rig.file("THINGS.DUN").size(), 146u);
}

// Esc at the failure message goes back to editing, while another key returns to the prompt. The
// name that failed is kept either way, so it is offered again and can be corrected.
TEST(MarkFailure, CantOpenThenEscOrAnotherTry) {
  FileCommandRig rig(2);
  rig.faulty.add({StoreCall::Open, FileError::Denied});
  rig.run(SHIFT_F5, {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't open file - Press key to continue...");
  EXPECT_EQ(rig.editor().editor_mode, EDITING);
  EXPECT_EQ(std::string(rig.v->done_file_path.data()), "THINGS.DUN");
  rig.faulty.add({StoreCall::Open, FileError::Denied});
  rig.run(SHIFT_F5, std::vector{ascii_key('x')} + entry("OTHER"));
  const auto seen = rig.messages();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "MARK TO>THINGS.DUN"), seen.end());
  EXPECT_EQ(rig.editor().editor_mode, MARKING);
  EXPECT_EQ(rig.file("OTHER.DUN"), "");
}

// A search that failed has not shown that the done file is missing, so it is
// not created afresh over the records it may hold.
TEST(MarkFailure, AFailedSearchNeverEmptiesTheDoneFile) {
  struct Case {
    const char* name;
    FileError error;
    std::vector<KeyStroke> answers;  // to the error box, then to the failure message
  };
  const Case cases[] = {
      {"unreadable directory", FileError::Denied, {ESC_KEY}},
      {"disk error aborted", FileError::DeviceFault, {ascii_key('a'), ESC_KEY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCommandRig rig(2);
    const std::string old = records(2);
    rig.store.files["THINGS.DUN"] = old;
    // Only the search is made to fail, not the open, so the failure message and the untouched
    // records both come from how the search's result is handled.
    rig.faulty.add({StoreCall::Find, c.error});
    rig.run(SHIFT_F5, c.answers);
    EXPECT_EQ(rig.messages().back(), "Can't open file - Press key to continue...");
    EXPECT_EQ(rig.editor().editor_mode, EDITING);
    EXPECT_EQ(rig.file("THINGS.DUN"), old);
    EXPECT_FALSE(rig.store.is_open());
  }
}

// The search found no done file, and another process made one before it
// was created here: its records stay, and the new ones follow them.
TEST(MarkRecords, ADoneFileMadeSinceTheSearchIsNotEmptied) {
  FileCommandRig rig(2);
  const std::string old = records(2);
  rig.store.files["THINGS.DUN"] = old;
  // The file is in the store, but the search is told that it is not. Creating it then meets an
  // existing file, the same situation as when another process gets there first.
  rig.faulty.add({StoreCall::Find, FileError::NotFound});
  rig.run(SHIFT_F5);
  ASSERT_EQ(rig.editor().editor_mode, MARKING);
  const TaskRecord first = rig.editor().task_at(0);
  rig.run(ascii_key('D'));
  EXPECT_EQ(rig.file("THINGS.DUN"), old + done_of(first, "DUN"));
}

// The task may leave the list only once its record is completely written. After the failure the
// done file is back to its earlier 73 bytes, and the task is still listed with its text unchanged.
TEST(MarkFailure, AFailedWriteLeavesNoPartOfARecordAndTheTaskListed) {
  FileCommandRig rig(3);
  rig.store.files["THINGS.DUN"] = std::string(73, 'o');
  rig.place(1, 6);
  rig.run(SHIFT_F5);
  // Added once marking has begun, so that it strikes the write of the done record.
  rig.faulty.add({StoreCall::Write, FileError::NoSpace, 0, 1, 30});
  const std::string marked = rig.description(1);
  rig.run(ascii_key('D'), {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't write to file - Press key to continue...");
  EXPECT_EQ(rig.file("THINGS.DUN"), std::string(73, 'o'));
  EXPECT_EQ(rig.editor().task_count, 3);
  EXPECT_EQ(rig.description(1), marked);
  EXPECT_EQ(rig.editor().editor_mode, EDITING);  // marking ends with its file closed
  EXPECT_FALSE(rig.store.is_open());
  EXPECT_EQ(attribute_row(rig.screen, 6, 0x07, 0x70).substr(15, 48), std::string(48, 'n'));
  EXPECT_EQ(window_difference(rig), "");
}

TEST(MarkFailure, AfterAFailedWriteMarkingCanGoOnIntoAnotherFile) {
  FileCommandRig rig(3);
  rig.run(SHIFT_F5);
  rig.faulty.add({StoreCall::Write, FileError::DeviceFault});
  const TaskRecord t0 = rig.editor().task_at(0);
  // The 'a' aborts at the disk error box, the 'x' leaves the failure message for the prompt, and
  // the entry names another file. The indexes below follow the keys read: 0 is SHIFT_F5, 1 the
  // 'C', 2 the 'a', 3 the 'x' and 4 the first key of the entry.
  rig.run(ascii_key('C'), std::vector{ascii_key('a'), ascii_key('x')} + entry("SPARE"));
  EXPECT_EQ(rig.box_message(2), "Disk error or bad disk ");
  EXPECT_EQ(rig.messages().at(3), "Can't write to file - Press key to continue...");
  EXPECT_EQ(rig.messages().at(4), "MARK TO>THINGS.DUN");
  EXPECT_EQ(rig.editor().editor_mode, MARKING);
  // The failed mark left the first task on the list, so this one writes that same task, now to
  // SPARE.DUN.
  rig.run(ascii_key('C'));
  EXPECT_EQ(rig.file("SPARE.DUN"), done_of(t0, "CAN"));
  EXPECT_EQ(rig.file("THINGS.DUN"), "");
}

// With no list file the prompt offers the directory, and NAME is typed after it. Unlike a name
// that fails to open, one that is too long is not remembered: the stored done file path stays
// empty.
TEST(MarkFailure, APathTooLongForTheDoneFileNameIsRefused) {
  FileCommandRig rig;
  const std::string directory = "C:\\" + std::string(33, 'D') + "\\";  // 36 characters
  std::strcpy(rig.v->settings.list_directory.data(), directory.c_str());
  rig.v->settings.default_list_file.fill('\0');
  rig.run(F(5), typed("NAME") + std::vector{ENTER_KEY, ESC_KEY});  // 36 + NAME.DUN
  EXPECT_EQ(rig.messages().back(), "Can't open file - Press key to continue...");
  EXPECT_TRUE(rig.store.files.empty());
  EXPECT_EQ(std::string(rig.v->done_file_path.data()), "");
}

}  // namespace
}  // namespace velmo::testing
