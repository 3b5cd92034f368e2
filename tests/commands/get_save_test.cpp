// GET and SAVE: the bytes of list files both ways, the prompts and defaults,
// the retries after a failure, and a failing disk under the error box.
#include <functional>
#include <gtest/gtest.h>

#include "file_command_rig.h"

namespace velmo::testing {
namespace {

TEST(SaveBytes, ThreeVisibleTasksMake219Bytes) {
  FileCommandRig rig(3);
  rig.editor().list_modified = 1;
  rig.press(SHIFT_F10);
  const std::string bytes = rig.file("THINGS.2DO");
  // 3 records of 73 bytes each: the file has no header, no count and no end mark, so its length
  // alone gives the number of tasks.
  ASSERT_EQ(bytes.size(), 219u);
  EXPECT_EQ(bytes.substr(0, 2), "\r\n");
  // The third record starts at 2 * 73 = 146. Within a record the due date is the last field, five
  // characters and a zero, so it starts at 73 - 6 = 67.
  EXPECT_EQ(bytes.substr(146 + 67, 6), std::string("12/02") + '\0');  // the third task's due date
  const EditorState& e = rig.editor();
  EXPECT_EQ(bytes, record_of(e.task_at(0)) + record_of(e.task_at(1)) + record_of(e.task_at(2)));
  EXPECT_EQ(rig.message(), "THINGS.2DO     3 Tasks      Press F1 for Help.");
  EXPECT_EQ(e.list_modified, 0);
  EXPECT_EQ(e.list_file_state, 1);
}

// Holding a task is a state of the editor, not of the file: SAVE writes held tasks in front of the
// visible ones, and GET brings them back as ordinary tasks at the top of the list.
TEST(SaveBytes, HeldTasksComeFirstAndLoadAsTheFirstTasks) {
  FileCommandRig rig(3);
  std::memcpy(rig.editor().task_at(1).text(PRIORITY_OFFSET), "A*1", 3);
  const TaskRecord standing = rig.editor().task_at(1);
  rig.place(1, 6);
  rig.press(CTRL_BKSP);
  // 100 means that nothing is held. One held task lowers held_start to 99 and leaves task_count,
  // which falls from 3 to 2.
  ASSERT_EQ(rig.editor().held_start, 99);
  ASSERT_EQ(rig.editor().task_count, 2);
  rig.press(SHIFT_F10);
  const std::string bytes = rig.file("THINGS.2DO");
  // Still three records: one held and two visible.
  ASSERT_EQ(bytes.size(), 219u);
  EXPECT_EQ(bytes.substr(0, 73), record_of(standing));

  // The save has cleared list_modified, so this GET loads at once and does not ask about unsaved
  // changes.
  rig.press(SHIFT_F9);
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_count, 3);
  EXPECT_EQ(e.held_start, 100);
  EXPECT_EQ(record_of(e.task_at(0)), record_of(standing));
  // The task that was first before the save now stands second, behind the one that was held.
  EXPECT_EQ(rig.description(1), padded_text("Task number 0"));
}

TEST(SaveBytes, EveryByteOfARecordComesBackAfterSaveAndGet) {
  FileCommandRig rig(2);
  // Bytes after a field's zero, and a field without its zero, as another
  // program may have written them.
  TaskRecord& odd = rig.editor().task_at(1);
  // Values that rise by one from 80h make a shifted or swapped byte visible, and they leave the
  // fields without their terminating zeros.
  for (int k = 0; k < RECORD_SIZE; ++k) odd.bytes[k] = static_cast<char>(0x80 + k);
  // 20 bytes are "short", its zero and the 14 characters behind it; the literal's own closing zero
  // is not copied, so the byte after them keeps its high value.
  std::memcpy(odd.text(DESCRIPTION_OFFSET), "short\0after the zero", 20);
  const TaskRecord saved = odd;
  rig.press(SHIFT_F10);
  // Offset 73 skips the first record.
  EXPECT_EQ(rig.file("THINGS.2DO").substr(73), record_of(saved));
  // odd refers to the row in the table, so this spoils the copy in memory. Whatever matches after
  // the GET must have come from the file.
  odd.bytes.fill('x');
  rig.press(SHIFT_F9);
  EXPECT_EQ(rig.editor().task_at(1).bytes, saved.bytes);
}

TEST(GetBytes, AtMost100RecordsAreLoaded) {
  FileCommandRig rig;
  // The records are numbered from 0, so the 101 of them end with number 100 and the last one that
  // fits the table is number 99.
  rig.store.files["THINGS.2DO"] = records(101);
  rig.press(SHIFT_F9);
  EXPECT_EQ(rig.editor().task_count, 100);
  EXPECT_EQ(rig.description(99), padded_text("Filed task 99"));
  EXPECT_EQ(rig.faulty.calls(StoreCall::Read), 1);  // the whole list in one host read
}

// A last piece of two bytes or more is one more task, its missing bytes
// those of an empty row, never what the table row held before.
TEST(GetBytes, ALengthThatIsNoMultipleOf73) {
  // A tail of 1 is a lone "\r" and adds nothing. From 2 on the separator is complete and a fourth
  // task appears, even where no field byte follows it.
  const struct {
    std::size_t tail;
    int tasks;
  } cases[] = {{0, 3}, {1, 3}, {2, 4}, {30, 4}, {72, 4}};
  // The expected row is built here field by field, with blanks in the width of each field, so that
  // the check does not lean on the loader's own idea of an empty row.
  TaskRecord blank;
  for (int at : {ENTERED_DATE_OFFSET, DUE_DATE_OFFSET, TIME_OFFSET}) std::memcpy(blank.text(at), "     ", 5);
  std::memcpy(blank.text(PRIORITY_OFFSET), "   ", 3);
  std::memset(blank.text(DESCRIPTION_OFFSET), ' ', DESCRIPTION_LENGTH);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    FileCommandRig rig;
    // Without this filler a loader that left the missing bytes untouched could pass by luck.
    rig.editor().task_table[3].bytes.fill('p');  // what the fourth row held before
    const std::string piece = numbered_record(3).substr(0, c.tail);
    rig.store.files["THINGS.2DO"] = records(3) + piece;
    rig.press(SHIFT_F9);
    ASSERT_EQ(rig.editor().task_count, c.tasks);
    // With three tasks loaded there is no fourth row to compare.
    if (c.tail < 2) continue;
    TaskRecord expected = blank;
    // The table row does not hold the two separator bytes, so they are skipped. A tail of 30 gives
    // 28 bytes: 6 of the entered date, 4 of the priority and 18 of the description; the rest stays
    // blank.
    std::memcpy(expected.bytes.data(), piece.data() + 2, c.tail - 2);
    EXPECT_EQ(rig.editor().task_at(3).bytes, expected.bytes);
  }
}

// The same rule seen from the outside: a short record must not let text of the list loaded before
// slip into the next file that is saved.
TEST(GetBytes, AShortRecordSavesNoByteOfTheListBefore) {
  FileCommandRig rig;
  rig.store.files["SECRET.2DO"] =
      list_record("01/02", "A1 ", padded_text("SECRET bank PIN 1234"), "00:10", "03/04");
  // The length is given, so the string is exactly four bytes: the separator and the first two
  // characters of the entered date.
  rig.store.files["TINY.2DO"] = std::string("\r\n01", 4);
  rig.run(F(9), entry("SECRET.2DO"));
  rig.run(F(9), entry("TINY.2DO"));
  ASSERT_EQ(rig.editor().task_count, 1);
  // The last GET made TINY.2DO the list's own file, so the save goes there without a prompt.
  rig.press(SHIFT_F10);
  const std::string saved = rig.file("TINY.2DO");
  ASSERT_EQ(saved.size(), 73u);
  EXPECT_EQ(saved.find("SECRET"), std::string::npos);
  // Behind the separator stands the entered date: the two characters from the file, three blanks
  // in place of the missing ones, and the zero.
  EXPECT_EQ(saved.substr(2, 6), std::string("01   ") + '\0');
}

// Fewer than two bytes hold no task, yet the load counts as a success: the list gets its one
// default task instead of none, and the file becomes the one that later saves go to.
TEST(GetBytes, AFileWithoutATaskLoadsAsAFreshList) {
  for (const char* contents : {"", "\r"}) {
    SCOPED_TRACE(std::strlen(contents));
    FileCommandRig rig(5);
    rig.store.files["EMPTY.2DO"] = contents;
    rig.run(F(9), entry("EMPTY.2DO"));
    const EditorState& e = rig.editor();
    EXPECT_EQ(e.task_count, 1);
    EXPECT_EQ(e.held_start, 100);
    EXPECT_EQ(rig.description(0), padded_text("Update Things-To-Do List"));
    EXPECT_EQ(rig.list_file(), "EMPTY.2DO");
    EXPECT_EQ(e.list_file_state, 1);
  }
}

TEST(GetBytes, LoadingPutsTheCursorAtTheStartAndKeepsTheModifiedFlag) {
  FileCommandRig rig(20);
  rig.place(12, 10, 6, 73);
  rig.editor().list_modified = 1;
  rig.store.files["THINGS.2DO"] = records(30);
  // The list is marked as modified, so GET first asks whether to save; the n declines and lets the
  // load go on.
  rig.press(SHIFT_F9, {ascii_key('n')});
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_count, 30);
  EXPECT_EQ(e.current_task, 0);
  // Row 5, column 15 is where the first task's description begins on the screen, as the text read
  // from there at the end confirms.
  EXPECT_EQ(e.cursor_row, 5);
  EXPECT_EQ(e.current_field, 3);
  EXPECT_EQ(e.cursor_column, 15);
  // Declining the save does not count as saving, so the flag survives the load.
  EXPECT_EQ(e.list_modified, 1);
  EXPECT_EQ(window_difference(rig), "");
  EXPECT_EQ(row_text(rig.screen, 5, 15, 12), "Filed task 0");
}

TEST(SavePrompt, F10OffersTheListFileWithItsHint) {
  FileCommandRig rig(2);
  rig.press(F(10), {ENTER_KEY});
  // keys.seen holds the screen as it was at each key read: entry 0 belongs to F10, entry 1 to the
  // Enter at the prompt. The text and its hint fill 15 + 22 + 15 = 52 columns; GET's shorter texts
  // take 24 blanks to end in the same place.
  EXPECT_EQ(rig.message(1), "SAVE>THINGS.2DO" + std::string(22, ' ') + "<ENTER> to save");
  EXPECT_EQ(rig.file("THINGS.2DO").size(), 146u);
}

// Emptying the prompt and pressing Enter cancels just as Esc does: no file is made, the list stays
// modified and the status text comes back.
TEST(SavePrompt, EscOrAnEmptyEntryWritesNothing) {
  for (bool esc : {true, false}) {
    FileCommandRig rig(2);
    rig.editor().list_modified = 1;
    if (esc)
      rig.press(F(10), {ESC_KEY});
    else
      rig.press(F(10), {CTRL_BKSP, ENTER_KEY});
    EXPECT_TRUE(rig.store.files.empty());
    EXPECT_EQ(rig.editor().list_modified, 1);
    EXPECT_EQ(rig.message(), "THINGS.2DO     2 Tasks      Press F1 for Help.");
  }
}

TEST(SavePrompt, TheExtensionRuleAndTheNewName) {
  // A full stop anywhere in the path keeps ".2DO" from being added, so the one in LISTS.OLD is
  // enough to leave WORK bare. The status shows what follows the last backslash.
  const struct {
    const char* typed;
    const char* file;
    const char* status;
  } cases[] = {
      {"WORK", "WORK.2DO", "WORK.2DO       1 Tasks"},
      {"C:\\LISTS.OLD\\WORK", "C:\\LISTS.OLD\\WORK", "WORK           1 Tasks"},
      {"C:\\LISTS\\NOTES.TXT", "C:\\LISTS\\NOTES.TXT", "NOTES.TXT      1 Tasks"},
      {"A:X", "A:X.2DO", "A:X.2DO        1 Tasks"},  // no backslash: the whole name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FileCommandRig rig;
    rig.run(F(10), entry(c.typed));
    EXPECT_EQ(rig.file(c.file).size(), 73u);
    EXPECT_EQ(rig.list_file(), c.file);
    // 22 characters cover the name padded to 15 and the 7 of "1 Tasks".
    EXPECT_EQ(rig.message().substr(0, 22), c.status);
  }
}

TEST(SavePrompt, ShiftF10SavesWithoutAskingAndSaysWhere) {
  FileCommandRig rig;
  // The new path is longer than the default name, and clearing the buffer first leaves nothing of
  // the old one behind it.
  rig.v->settings.default_list_file.fill('\0');
  std::strcpy(rig.v->settings.default_list_file.data(), "A:\\LISTS\\WORK.2DO");
  rig.faulty.add({StoreCall::Open, FileError::NotReady});  // a box, with the message line in sight under it
  rig.run(SHIFT_F10, {ascii_key('r')});
  EXPECT_EQ(rig.message(1), "Saving to A:\\LISTS\\WORK.2DO...");
  // The drive in the title is taken from the path. A name without a drive gives C:, as the tests
  // below show.
  EXPECT_EQ(rig.box_title(1), "Disk error on A:");
  EXPECT_EQ(rig.box_message(1), "No disk or unformatted ");
  EXPECT_EQ(rig.file("A:\\LISTS\\WORK.2DO").size(), 73u);
  EXPECT_EQ(rig.keys.seen.size(), 2u);  // no prompt read a key
  EXPECT_EQ(rig.message(), "WORK.2DO       1 Tasks      Press F1 for Help.");
}

TEST(SaveFailure, AnotherKeyPromptsAgainWithThePathThatFailed) {
  FileCommandRig rig;
  rig.faulty.add({StoreCall::Open, FileError::Denied});
  // The x is used up by the failure message. The X after it is typed behind the path offered
  // again, which makes THINGS.2DOX; had the prompt come back empty, the file would be called X.
  rig.run(F(10), std::vector{ENTER_KEY, ascii_key('x')} + typed("X") + std::vector{ENTER_KEY});
  const auto seen = rig.messages();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[2], "Can't write to file - Press key to continue...");
  EXPECT_EQ(seen[3].substr(0, 15), "SAVE>THINGS.2DO");  // the path that failed
  EXPECT_EQ(rig.file("THINGS.2DOX").size(), 73u);
  EXPECT_EQ(rig.editor().list_file_state, 1);
  EXPECT_EQ(rig.list_file(), "THINGS.2DOX");

  // Shift-F10 as well: the key after the message shows the prompt once,
  // and nothing is tried again until Enter.
  FileCommandRig again;
  // The -1 makes each open fail, so a retry that nobody asked for would show up in the count of
  // opens.
  again.faulty.add({StoreCall::Open, FileError::Denied, 0, -1});
  again.run(SHIFT_F10, {ascii_key('x'), ascii_key('y'), ENTER_KEY, ESC_KEY});
  const auto shown = again.messages();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[1], "Can't write to file - Press key to continue...");
  EXPECT_EQ(shown[2].substr(0, 15), "SAVE>THINGS.2DO");
  EXPECT_EQ(shown[3].substr(0, 16), "SAVE>THINGS.2DOy");  // typed, not a retry
  EXPECT_EQ(shown[4], "Can't write to file - Press key to continue...");
  // One open for Shift-F10 and one for the Enter; neither the x nor the y caused another.
  EXPECT_EQ(again.faulty.calls(StoreCall::Open), 2);
  EXPECT_EQ(again.file("THINGS.2DO"), "<none>");
}

TEST(SaveFailure, AFullDiskKeepsTheOldListAndReports) {
  FileCommandRig rig(3);
  rig.store.files["THINGS.2DO"] = "old list";
  // Makes the file one that the list knows. Otherwise SAVE would stop at its replace question, and
  // the Esc below would answer that instead of the message.
  rig.seen_by_the_list("THINGS.2DO");
  rig.editor().list_modified = 1;
  rig.faulty.add({StoreCall::Write, FileError::NoSpace, 0, 1, 100});
  rig.run(SHIFT_F10, {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't write to file - Press key to continue...");
  EXPECT_EQ(rig.file("THINGS.2DO"), "old list");
  // Still a single file: what the failed save had begun to write is not left beside the old list.
  EXPECT_EQ(rig.store.files.size(), 1u);
  EXPECT_EQ(rig.editor().list_modified, 1);
  // The state moves to 1 when a load or save succeeds; a failed one leaves it at 0, so the list
  // still counts as having no file.
  EXPECT_EQ(rig.editor().list_file_state, 0);
}

TEST(SaveFailure, TheErrorBoxThenRetryOrAbort) {
  // box_message reads a fixed 23 columns, so the texts of 22 characters are given here with a
  // closing blank.
  const struct {
    const char* name;
    StoreFault fault;
    const char* title;
    const char* message;
  } faults[] = {
      {"write-protected disk", {StoreCall::Open, FileError::ReadOnly}, "Disk error on C:", "Disk is write protected"},
      {"input/output error", {StoreCall::Write, FileError::DeviceFault}, "Disk error on C:", "Disk error or bad disk "},
      {"failing sync", {StoreCall::Sync, FileError::DeviceFault}, "Disk error on C:", "Disk error or bad disk "},
  };
  for (const auto& f : faults) {
    for (char answer : {'R', 'A'}) {
      SCOPED_TRACE(std::string(f.name) + " " + answer);
      FileCommandRig rig(3);
      rig.store.files["THINGS.2DO"] = "old list";
      rig.seen_by_the_list("THINGS.2DO");
      rig.faulty.add(f.fault);
      // Each fault strikes once. R therefore succeeds at the second attempt and leaves the Esc
      // unread, while A goes on to the failure message, which takes the Esc.
      rig.run(SHIFT_F10, {ascii_key(answer), ESC_KEY});
      EXPECT_EQ(rig.box_title(1), f.title);
      EXPECT_EQ(rig.box_message(1), f.message);
      if (answer == 'R') {
        EXPECT_EQ(rig.file("THINGS.2DO").size(), 219u);
        EXPECT_EQ(rig.keys.script.remaining(), 1u);  // the Esc was never needed
      } else {
        EXPECT_EQ(rig.messages().back(), "Can't write to file - Press key to continue...");
        EXPECT_EQ(rig.file("THINGS.2DO"), "old list");
      }
      // Holds for both answers: a retry does not leave the first attempt's file behind, and
      // neither does giving up.
      EXPECT_EQ(rig.store.files.size(), 1u);
    }
  }
}

// A host may report a delayed write error only when the file is closed, so the new file cannot be
// relied on until the close has succeeded, and the old list has to stay until then.
TEST(SaveFailure, AFailedCloseIsAFailedWrite) {
  FileCommandRig rig(3);
  rig.store.files["THINGS.2DO"] = "old list";
  rig.seen_by_the_list("THINGS.2DO");
  rig.faulty.add({StoreCall::Close, FileError::DeviceFault});
  rig.run(SHIFT_F10, {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't write to file - Press key to continue...");
  EXPECT_EQ(rig.file("THINGS.2DO"), "old list");
}

TEST(SaveFailure, EachAttemptAsksOnceHoweverOftenTheDiskFails) {
  FileCommandRig rig(3);
  rig.faulty.add({StoreCall::Write, FileError::DeviceFault, 0, -1});
  // A second kind of call fails as well, so trouble met after the failed write could raise a
  // further box within the same attempt.
  rig.faulty.add({StoreCall::Truncate, FileError::DeviceFault, 0, -1});
  rig.run(F(10), {ENTER_KEY, ascii_key('a'), ascii_key('x'), ENTER_KEY, ascii_key('a'), ESC_KEY});
  const auto seen = rig.messages();
  // F10, Enter at the prompt, a at the box, x at the message, then Enter, a and Esc for the second
  // attempt: seven keys, with one box in each attempt.
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(rig.box_title(2), "Disk error on C:");
  EXPECT_EQ(seen[3], "Can't write to file - Press key to continue...");
  EXPECT_EQ(rig.box_title(5), "Disk error on C:");
  EXPECT_EQ(seen[6], "Can't write to file - Press key to continue...");
  EXPECT_TRUE(rig.store.files.empty());
}

TEST(SaveFailure, APathTooLongForTheListFileNameIsRefusedWhole) {
  FileCommandRig rig;
  // D= with an empty F= name: the user types the name behind the directory.
  const std::string directory = "C:\\" + std::string(33, 'D') + "\\";  // 36 characters
  std::strcpy(rig.v->settings.list_directory.data(), directory.c_str());
  rig.v->settings.default_list_file.fill('\0');
  rig.run(F(10), typed("NAME.2DO") + std::vector{ENTER_KEY, ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't write to file - Press key to continue...");
  // A path cut to fit would have created a file under another name, so the store must stay empty.
  EXPECT_TRUE(rig.store.files.empty());
  EXPECT_EQ(rig.list_file(), "");  // unchanged
}

TEST(GetPrompt, ANameWithoutFullStopIsOfferedAgainWithTheExtension) {
  FileCommandRig rig;
  rig.store.files["WORK.2DO"] = records(2);
  // GET needs two Enters here: the first only puts the extension on the name and shows the prompt
  // again, the second loads. SAVE adds the extension and writes at once.
  rig.run(F(9), entry("WORK") + std::vector{ENTER_KEY});
  const auto seen = rig.messages();
  EXPECT_EQ(seen.at(1), "GET>THINGS.2DO" + std::string(24, ' ') + "<ENTER> to get");
  EXPECT_EQ(seen.at(seen.size() - 1).substr(0, 12), "GET>WORK.2DO");
  EXPECT_EQ(rig.editor().task_count, 2);
  EXPECT_EQ(rig.list_file(), "WORK.2DO");
}

TEST(GetPrompt, ShiftF9TriesTheExtendedNameAtOnce) {
  FileCommandRig rig;
  rig.v->settings.default_list_file.fill('\0');
  std::strcpy(rig.v->settings.default_list_file.data(), "WORK");
  // The name differs from the extended one in case alone, and the load still finds it. The list
  // keeps the upper-case form.
  rig.store.files["work.2do"] = records(4);
  rig.run(SHIFT_F9);
  EXPECT_EQ(rig.editor().task_count, 4);
  EXPECT_EQ(rig.list_file(), "WORK.2DO");
  // The one key read was Shift-F9 itself, so no prompt came up.
  EXPECT_EQ(rig.keys.seen.size(), 1u);
}

TEST(GetPrompt, EscOrAnEmptyEntryLoadsNothing) {
  for (const std::vector<KeyStroke>& keys : {std::vector{ESC_KEY}, std::vector{CTRL_BKSP, ENTER_KEY}}) {
    FileCommandRig rig(2);
    rig.store.files["THINGS.2DO"] = records(5);
    rig.run(F(9), keys);
    EXPECT_EQ(rig.editor().task_count, 2);
    // The task count alone would not show whether the file had been touched, so the opens are
    // counted too.
    EXPECT_EQ(rig.faulty.calls(StoreCall::Open), 0);
  }
}

TEST(GetFailure, CantOpenThenEscOrAnotherTry) {
  FileCommandRig rig(2);
  rig.store.files["OTHER.2DO"] = records(3);
  // The default THINGS.2DO is not in the store, so the open fails.
  rig.run(SHIFT_F9, {ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Can't open file - Press key to continue...");
  EXPECT_EQ(rig.editor().list_file_state, 0);
  EXPECT_EQ(rig.editor().task_count, 2);
  EXPECT_EQ(rig.list_file(), "THINGS.2DO");

  // Any other key: the prompt, also after Shift-F9, with the path that failed.
  rig.run(SHIFT_F9, std::vector{ascii_key(' ')} + entry("OTHER.2DO"));
  const auto seen = rig.messages();
  // keys.seen goes on growing over both runs of this rig, so the prompt is searched for instead of
  // being taken from a fixed position.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "GET>THINGS.2DO" + std::string(24, ' ') + "<ENTER> to get"),
            seen.end());
  EXPECT_EQ(rig.editor().task_count, 3);
  EXPECT_EQ(rig.editor().list_file_state, 1);
}

TEST(GetFailure, AReadErrorLeavesEverythingAsItWas) {
  FileCommandRig rig(20);
  std::memcpy(rig.editor().task_at(4).text(PRIORITY_OFFSET), "**A", 3);
  rig.place(4, 8);
  rig.press(CTRL_BKSP);  // one held task
  // With the flag set, F9 would first ask about saving, and the scripted keys would answer the
  // wrong questions.
  rig.editor().list_modified = 0;
  rig.place(10, 12, 4, 66);
  rig.v->settings.base_name_offset = 0;
  rig.store.files["BROKEN.2DO"] = records(60);
  rig.faulty.add({StoreCall::Read, FileError::DeviceFault});
  // A full copy of the editor's state, taken before the failing load, to compare against
  // afterwards.
  const EditorState before = rig.editor();
  rig.run(F(9), entry("BROKEN.2DO") + std::vector{ascii_key('a'), ESC_KEY});
  EXPECT_EQ(rig.messages().back(), "Error reading file - Press key to continue...");
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_table.front().bytes, before.task_table.front().bytes);
  // Each row of the table is compared, including those that no task uses, so a load that wrote
  // into free rows before failing would be noticed.
  for (int row = 0; row < TABLE_ROWS; ++row) EXPECT_EQ(e.task_table[row].bytes, before.task_table[row].bytes);
  EXPECT_EQ(e.task_order, before.task_order);
  EXPECT_EQ(e.task_count, before.task_count);
  EXPECT_EQ(e.held_start, before.held_start);
  EXPECT_EQ(e.current_task, before.current_task);
  EXPECT_EQ(e.cursor_row, before.cursor_row);
  EXPECT_EQ(e.cursor_column, before.cursor_column);
  EXPECT_EQ(e.list_file_state, 0);
  EXPECT_EQ(rig.list_file(), "THINGS.2DO");
  EXPECT_EQ(window_difference(rig), "");
  // So a later save goes to the list's own file, never over the one that failed.
  rig.run(SHIFT_F10, {ENTER_KEY});
  EXPECT_EQ(rig.file("BROKEN.2DO"), records(60));
  // 19 visible tasks and the held one make 20 records, which shows that the held task outlived the
  // failed load too.
  EXPECT_EQ(rig.file("THINGS.2DO").size(), 20u * 73u);
}

TEST(GetQuestion, UnsavedChangesAreOfferedForSavingFirst) {
  FileCommandRig rig(2);
  rig.editor().list_modified = 1;
  // A list that has its file is saved without a name prompt, so the y is followed directly by
  // GET's own prompt.
  rig.editor().list_file_state = LIST_LOADED;
  rig.store.files["THINGS.2DO"] = "old";
  rig.seen_by_the_list("THINGS.2DO");
  rig.store.files["OTHER.2DO"] = records(9);
  rig.run(F(9), std::vector{ascii_key('y')} + entry("OTHER.2DO"));
  const auto seen = rig.messages();
  EXPECT_EQ(seen.at(1), "Save changes? [Y/N]");
  EXPECT_EQ(seen.at(2).substr(0, 14), "GET>THINGS.2DO");  // saved without a prompt first
  // Two records, not nine: the save ran before the new list replaced the old one.
  EXPECT_EQ(rig.file("THINGS.2DO").size(), 146u);
  EXPECT_EQ(rig.editor().list_modified, 0);
  EXPECT_EQ(rig.editor().task_count, 9);
}

TEST(GetQuestion, ShiftF9LoadsAtOnceAfterTheSaveAndNLeavesTheFlag) {
  FileCommandRig rig(2);
  rig.editor().list_modified = 1;
  rig.editor().list_file_state = LIST_LOADED;
  rig.store.files["THINGS.2DO"] = records(7);
  rig.run(SHIFT_F9, {ascii_key('n')});
  EXPECT_EQ(rig.editor().task_count, 7);
  EXPECT_EQ(rig.editor().list_modified, 1);
  // The first GET read this very file, so the save behind Y may replace it unasked. It writes the
  // seven tasks, the load reads the same seven back, and the flag falls.
  rig.run(SHIFT_F9, {ascii_key('Y')});
  EXPECT_EQ(rig.editor().task_count, 7);
  EXPECT_EQ(rig.editor().list_modified, 0);
  EXPECT_EQ(rig.keys.script.remaining(), 0u);
}

TEST(GetQuestion, ACancelledSaveDropsTheGet) {
  FileCommandRig rig(2);
  rig.editor().list_modified = 1;  // list_file_state 0: the save asks for a name
  rig.store.files["THINGS.2DO"] = records(7);
  rig.run(F(9), {ascii_key('y'), ESC_KEY});
  EXPECT_EQ(rig.editor().task_count, 2);
  // Had GET gone on after the Esc, its prompt would have needed another key.
  EXPECT_EQ(rig.keys.script.remaining(), 0u);
}

TEST(Leaving, SavesWithoutAPromptOnceTheListHasAFile) {
  for (KeyStroke leave : {ESC_KEY, ALT_T}) {
    FileCommandRig rig(2);
    rig.editor().list_modified = 1;
    // Without this state the save would ask for a name, as in the next test, and the script has no
    // key for that.
    rig.editor().list_file_state = LIST_LOADED;
    rig.run(leave, {ascii_key('y')});
    EXPECT_TRUE(rig.popup.ended);
    EXPECT_EQ(rig.file("THINGS.2DO").size(), 146u);
    // Both keys save and close alike but give control back through different kernel calls.
    EXPECT_EQ(rig.kernel.count(leave == ESC_KEY ? "resume_interrupted" : "resume_with_hotkey"), 1);
  }
}

// One rig goes through three attempts to leave: the name prompt is cancelled, the open is refused,
// and at last the save succeeds. The flag stays set after the first two, which is why the question
// comes again.
TEST(Leaving, APromptThatIsCancelledOrASaveThatFailsKeepsThePopupOpen) {
  FileCommandRig rig(2);
  rig.editor().list_modified = 1;
  rig.run(ESC_KEY, {ascii_key('y'), ESC_KEY});  // the name is asked for: Esc
  EXPECT_FALSE(rig.popup.ended);
  rig.faulty.add({StoreCall::Open, FileError::Denied});
  rig.run(ESC_KEY, {ascii_key('y'), ENTER_KEY, ESC_KEY});
  EXPECT_FALSE(rig.popup.ended);
  EXPECT_EQ(rig.editor().list_modified, 1);
  rig.run(ESC_KEY, {ascii_key('y'), ENTER_KEY});
  EXPECT_TRUE(rig.popup.ended);
  EXPECT_EQ(rig.file("THINGS.2DO").size(), 146u);
}

// The first pop-up after F= and D=.
struct StartRig : PopupRig {
  MemoryFileStore store;
  StartRig(const char* file, const char* directory) {
    popup.files = &store;
    std::strcpy(v->settings.default_list_file.data(), file);
    std::strcpy(v->settings.list_directory.data(), directory);
    // The state that the F= switch leaves behind; it makes the first pop-up load the file before
    // it reads a key.
    v->editor.list_file_state = LOAD_AT_FIRST_POPUP;
  }
};

TEST(AutomaticLoad, TheFileBehindTheDirectoryWithoutAPrompt) {
  StartRig rig("WORK.2DO", "C:\\LISTS\\");
  rig.store.files["C:\\LISTS\\WORK.2DO"] = records(3);
  // The pop-up runs until it is left, so the key that ends it must be in the script beforehand.
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  EXPECT_EQ(rig.v->editor.task_count, 3);
  // From here on the list file is the joined path, so a later save goes to the same directory.
  EXPECT_EQ(std::string(rig.v->settings.default_list_file.data()), "C:\\LISTS\\WORK.2DO");
  EXPECT_EQ(row_text(rig.keys.seen.at(0), MESSAGE_ROW, 14, 22), "WORK.2DO       3 Tasks");
  EXPECT_EQ(rig.v->editor.list_file_state, 1);
}

TEST(AutomaticLoad, AFailureShowsGetsMessageOnceAndKeepsTheDefaultTask) {
  StartRig rig("WORK.2DO", "");
  rig.keys.script.push(ESC_KEY);  // at the message
  rig.keys.script.push(ESC_KEY);  // leaves
  run_popup(rig.popup);
  EXPECT_EQ(row_text(rig.keys.seen.at(0), MESSAGE_ROW, 14, 42), "Can't open file - Press key to continue...");
  // By the second key the message is gone and the list shows the default task, so the failure is
  // reported once and does not block the editor.
  EXPECT_EQ(row_text(rig.keys.seen.at(1), 5, 15, 24), "Update Things-To-Do List");
  EXPECT_EQ(rig.v->editor.list_file_state, 0);
}

TEST(AutomaticLoad, APathTooLongForTheBufferIsNotCut) {
  const std::string directory = "C:\\" + std::string(37, 'D') + "\\";  // 40 characters
  const std::string file = std::string(36, 'F') + ".2DO";          // 40 characters
  StartRig rig(file.c_str(), directory.c_str());
  rig.store.files[(directory + file).substr(0, 79)] = records(3);  // a cut name would find this
  // The x leads from the message to the prompt, the first Esc closes the prompt and the second
  // leaves the pop-up.
  rig.keys.script.push(ascii_key('x'));
  rig.keys.script.push(ESC_KEY);
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  EXPECT_EQ(row_text(rig.keys.seen.at(0), MESSAGE_ROW, 14, 42), "Can't open file - Press key to continue...");
  // 44 columns are the 4 of "GET>" and the 40 of the file name: the prompt offers the F= name
  // without the directory.
  EXPECT_EQ(row_text(rig.keys.seen.at(1), MESSAGE_ROW, 14, 44), "GET>" + file);
  EXPECT_EQ(rig.v->editor.task_count, 1);
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

// SAVE asks before it replaces a file the list has not seen as it is now; N
// leaves file and list as they were, Y saves. A new file, or the list's own
// file unchanged since it was read or written, is saved unasked.
TEST(ReplaceQuestion, AskedForEachCauseAndOnlyThen) {
  const struct {
    const char* name;
    std::function<void(FileCommandRig&)> before;  // what happened to THINGS.2DO and the list
    const char* question;                         // nullptr: none
  } cases[] = {
      {"no such file", [](FileCommandRig&) {}, nullptr},
      {"never read by this list", [](FileCommandRig& r) { r.store.files["THINGS.2DO"] = records(5); },
       "THINGS.2DO exists: replace it? [Y/N]"},
      {"read, and unchanged since",
       [](FileCommandRig& r) {
         r.store.files["THINGS.2DO"] = records(5);
         r.press(SHIFT_F9);
       },
       nullptr},
      {"saved, and unchanged since", [](FileCommandRig& r) { r.press(SHIFT_F10); }, nullptr},
      {"changed on disk since it was read",
       [](FileCommandRig& r) {
         r.store.files["THINGS.2DO"] = records(5);
         r.press(SHIFT_F9);
         // The file has grown to six records behind the list's back, and replacing it with the
         // list would lose the sixth.
         r.store.files["THINGS.2DO"] += numbered_record(9);  // another terminal's SAVE
       },
       "THINGS.2DO changed on disk: replace it? [Y/N]"},
      {"changed on disk since it was saved",
       [](FileCommandRig& r) {
         r.press(SHIFT_F10);
         r.store.files["THINGS.2DO"] = records(2);
       },
       "THINGS.2DO changed on disk: replace it? [Y/N]"},
      {"read with more than 100 records",
       [](FileCommandRig& r) {
         // The table takes 100 of the 101 records, so saving would drop the last one although the
         // file has not changed since it was read.
         r.store.files["THINGS.2DO"] = records(101);
         r.press(SHIFT_F9);
       },
       "THINGS.2DO has over 100 tasks: replace it? [Y/N]"},
      {"another file read before",
       [](FileCommandRig& r) {
         r.store.files["OTHER.2DO"] = records(3);
         r.store.files["THINGS.2DO"] = records(5);
         // The list now knows OTHER.2DO, so THINGS.2DO is a stranger to it again.
         r.run(F(9), entry("OTHER.2DO"));
       },
       "THINGS.2DO exists: replace it? [Y/N]"},
  };
  for (const auto& c : cases) {
    for (char answer : {'n', 'y'}) {
      SCOPED_TRACE(std::string(c.name) + " " + answer);
      FileCommandRig rig(2);
      c.before(rig);
      // Set after the preparation, since a GET or SAVE in there may have left the flag clear; its
      // later value tells whether the save took place.
      rig.editor().list_modified = 1;
      const std::string before = rig.file("THINGS.2DO");
      rig.run(F(10), entry("THINGS.2DO") + std::vector{ascii_key(answer)});
      // The answer is the last key in the script. It is used up when a question was asked and left
      // over when none was.
      const bool asked = rig.keys.script.remaining() == 0;
      EXPECT_EQ(asked, c.question != nullptr);
      if (!asked) {
        EXPECT_EQ(rig.editor().list_modified, 0);
        continue;
      }
      EXPECT_EQ(rig.message(static_cast<int>(rig.keys.seen.size()) - 1), c.question);
      const bool saved = answer == 'y';
      // A comparison is enough because in each case that asks, the list's records differ from
      // those on the disk, so a save must change the file.
      EXPECT_EQ(rig.file("THINGS.2DO") == before, !saved);
      EXPECT_EQ(rig.editor().list_modified, saved ? 0 : 1);
      EXPECT_NE(rig.message().find("Press F1 for Help."), std::string::npos);  // the status text again
    }
  }
}

TEST(ReplaceQuestion, GetOfMoreThan100RecordsSaysSo) {
  FileCommandRig rig;
  // Exactly 100 records is the limit and loads with the usual status; one more brings the notice
  // in its place.
  rig.store.files["THINGS.2DO"] = records(100);
  rig.press(SHIFT_F9);
  EXPECT_EQ(rig.message(), "THINGS.2DO     100 Tasks      Press F1 for Help.");
  rig.store.files["THINGS.2DO"] = records(100) + numbered_record(100);
  rig.press(SHIFT_F9);
  EXPECT_EQ(rig.message(), "Only the first 100 tasks were loaded");
  EXPECT_EQ(rig.editor().task_count, 100);
}

}  // namespace
}  // namespace velmo::testing
