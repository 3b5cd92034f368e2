/*
 * Checks how a task is added to the list from the shell between two pop-ups, and how a record is
 * laid out as one line of text. ClosedList builds a list without screen or keys, takes its bytes
 * as the copy on file and passes text to add_task_from_shell; the tests then read the table back
 * and ask whether the list is unsaved. Where the editor itself matters, an EditorRig either types
 * the same task for comparison or ends its pop-up, lets the shell add to the same VelmoState and
 * starts again.
 */
#include "editor/shell_tasks.h"

#include <gtest/gtest.h>

#include "editor/list_screen.h"
#include "editor/popup.h"
#include "editor_rig.h"

namespace velmo {
namespace {

using testing::EditorRig;
using testing::FixedClock;

// The list a pop-up shows once the one before it has ended.
struct ClosedList {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  FixedClock clock;

  // The bytes are noted as the copy on file after the tasks and held_start are set; any earlier,
  // the list would look unsaved before an add. Held tasks take the end of the table, so 3 of them
  // put held_start at 97.
  ClosedList(int tasks, int held = 0) {
    EditorState& e = v->editor;
    set_up_first_use(e);
    testing::fill_tasks(e, tasks);
    e.held_start = TABLE_ROWS - held;
    list_file_bytes(e, v->list_on_file);
    clock.year = 2026, clock.month = 12, clock.day = 24;
  }
  ShellAddResult add(std::string_view text) { return add_task_from_shell(*v, clock, text); }
};

// Builds the string by size, so zero bytes inside a record are compared as well.
std::string record_bytes(const TaskRecord& record) {
  return std::string(record.bytes.data(), record.bytes.size());
}

TEST(AddTaskFromShell, IsCtrlEnterOnTheLastTaskWithTheTextTyped) {
  EditorRig keyed(3);
  keyed.place(2, 7);
  keyed.press(testing::CTRL_ENTER);
  keyed.type("Call the bank");

  ClosedList shell(3);
  // The date goes into the new record, so both clocks must agree for the records to match byte for
  // byte.
  shell.clock.year = keyed.clock.year, shell.clock.month = keyed.clock.month;
  shell.clock.day = keyed.clock.day;
  ASSERT_EQ(shell.add("Call the bank"), ShellAddResult::ADDED);

  const EditorState& e = shell.v->editor;
  ASSERT_EQ(e.task_count, 4);
  for (int position = 0; position < 4; ++position)
    EXPECT_EQ(record_bytes(e.task_at(position)), record_bytes(keyed.editor().task_at(position)))
        << "position " << position;
  EXPECT_EQ(e.list_modified, 1);
  EXPECT_TRUE(list_unsaved(e, shell.v->list_on_file)) << "so that leaving asks and the rescue keeps it";
}

TEST(AddTaskFromShell, TextAndRoomDecide) {
  const std::string long_text(60, 'x');
  const struct {
    const char* name;
    int tasks, held;
    std::string text;
    ShellAddResult result;
    std::string description;
  } cases[] = {
      {"normal", 1, 0, "Buy milk", ShellAddResult::ADDED, "Buy milk"},
      {"cut to the field", 1, 0, long_text, ShellAddResult::ADDED, long_text.substr(0, 48)},
      {"CP437 letters", 1, 0, "Caf\x82 \xAB" "48\xBB", ShellAddResult::ADDED, "Caf\x82 \xAB" "48\xBB"},
      {"a tab", 1, 0, "a\tb", ShellAddResult::CONTROL_IN_TEXT, ""},
      {"an escape past the field's end", 1, 0, long_text + "\x1b[2J",
       ShellAddResult::CONTROL_IN_TEXT, ""},
      {"DEL", 1, 0, "a\x7f", ShellAddResult::CONTROL_IN_TEXT, ""},
      {"blanks only", 1, 0, "   ", ShellAddResult::EMPTY_TEXT, ""},
      {"the last free row", 99, 0, "last", ShellAddResult::ADDED, "last"},
      {"full", 100, 0, "one more", ShellAddResult::LIST_FULL, ""},
      {"full with held tasks", 97, 3, "one more", ShellAddResult::LIST_FULL, ""},
      {"room beside held tasks", 96, 3, "fits", ShellAddResult::ADDED, "fits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClosedList list(c.tasks, c.held);
    // Kept to show that a refusal leaves the list's file form unchanged. An escape beyond the 48
    // characters that fit is refused too, so the whole text counts, not just the part that would
    // be stored.
    const ListBytes before = list.v->list_on_file;
    const EditorState& e = list.v->editor;
    const std::int16_t last_row = e.task_order[c.tasks - 1];
    EXPECT_EQ(list.add(c.text), c.result);
    if (c.result != ShellAddResult::ADDED) {
      EXPECT_EQ(e.task_count, c.tasks);
      EXPECT_EQ(e.list_modified, 0);
      EXPECT_FALSE(list_unsaved(e, before));
      continue;
    }
    ASSERT_EQ(e.task_count, c.tasks + 1);
    EXPECT_EQ(e.task_order[c.tasks], last_row) << "the last task stays last";
    EXPECT_EQ(e.held_start, TABLE_ROWS - c.held) << "held tasks stay held";
    // The new task goes in just before the last one: with 1 task it takes position 0 and the old
    // task moves to 1.
    const TaskRecord& added = e.task_at(c.tasks - 1);
    EXPECT_EQ(std::string(added.text(DESCRIPTION_OFFSET)), testing::padded_text(c.description));
    EXPECT_STREQ(added.text(ENTERED_DATE_OFFSET), "12/24");
    EXPECT_STREQ(added.text(DUE_DATE_OFFSET), "12/24");
  }
}

TEST(AddTaskFromShell, TheCursorStaysOnItsTask) {
  const struct {
    int position, row, tasks;
    int position_after, row_after;
  } cases[] = {
      {0, 5, 3, 0, 5},     // above the new task: nothing moves
      {2, 7, 3, 3, 8},     // the last task, followed down a row
      {20, 19, 21, 21, 19},  // on the bottom row the window slides instead
  };
  // The cursor follows its task, not its position. On bottom row 19, position 20 becomes 21 while
  // the row stays, so the window's first position goes from 6 to 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    ClosedList list(c.tasks);
    EditorState& e = list.v->editor;
    e.current_task = c.position, e.cursor_row = c.row;
    const std::int16_t row = e.task_order[c.position];
    ASSERT_EQ(list.add("new"), ShellAddResult::ADDED);
    EXPECT_EQ(e.current_task, c.position_after);
    EXPECT_EQ(e.cursor_row, c.row_after);
    EXPECT_EQ(e.task_order[e.current_task], row);
  }
}

TEST(AddTaskFromShell, TheNextPopupShowsTheTask) {
  EditorRig rig(2);
  leave_popup(rig.popup);
  ASSERT_EQ(add_task_from_shell(*rig.v, rig.clock, "From the shell"), ShellAddResult::ADDED);
  start_popup(rig.popup);
  // Of two tasks the last is pushed down, so the new one appears at position 1 on row 6 and the
  // old one on row 7.
  EXPECT_NE(testing::row_text(rig.screen, 6).find("From the shell"), std::string::npos)
      << testing::screen_picture(rig.screen);
  EXPECT_NE(testing::row_text(rig.screen, 7).find("Task number 1"), std::string::npos);
  EXPECT_NE(testing::row_text(rig.screen, 21).find("3 Tasks"), std::string::npos);
}

TEST(AddTaskFromShell, BeforeAnyPopupSetsTheListUpFirst) {
  auto v = std::make_unique<VelmoState>();
  FixedClock clock;
  ASSERT_EQ(add_task_from_shell(*v, clock, "Early"), ShellAddResult::ADDED);
  // First use supplies one task of its own, and the added task goes in ahead of it at position 0.
  EXPECT_EQ(v->editor.task_count, 2);
  EXPECT_NE(std::string(v->editor.task_at(1).text(DESCRIPTION_OFFSET)).find("Update Things-To-Do"),
            std::string::npos);
  EXPECT_TRUE(list_unsaved(v->editor, v->list_on_file));
}

// The first pop-up's load of the F= file would replace the list, and the task with it.
TEST(AddTaskFromShell, RefusedWhileTheListFileIsStillToLoad) {
  auto v = std::make_unique<VelmoState>();
  v->editor.list_file_state = LOAD_AT_FIRST_POPUP;
  FixedClock clock;
  EXPECT_EQ(add_task_from_shell(*v, clock, "Lost"), ShellAddResult::NOT_LOADED_YET);
  EXPECT_FALSE(list_ready_for_shell(*v, clock));
  // The refusal comes before any first-use set-up, so the table is still empty.
  EXPECT_EQ(v->editor.table_size, 0);
}

TEST(TaskLine, FieldsInTheirColumns) {
  ClosedList list(1);
  TaskRecord& record = list.v->editor.task_at(0);
  char line[TASK_LINE_SIZE];
  task_line(record, line);
  //                 col 2    10   15                                              65      73
  EXPECT_STREQ(line, "01/00   B2   Task number 0                                     00:00   12/00");

  // With the zeros after the description and the due date gone, the line keeps its length only if
  // each field is cut by its width. Copying up to a zero would run on into the bytes that follow.
  record.text(DESCRIPTION_OFFSET)[DESCRIPTION_LENGTH] = 'x';  // a file's record without its zero
  record.text(DUE_DATE_OFFSET)[5] = 'y';
  task_line(record, line);
  EXPECT_EQ(std::string(line).size(), TASK_LINE_SIZE - 1u);
}

}  // namespace
}  // namespace velmo
