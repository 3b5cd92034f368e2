// Typing into each kind of field, the field keys, Bksp, Del and Ins, and
// starting and deleting tasks.
#include <gtest/gtest.h>

#include "editor/field_editing.h"
#include "editor_rig.h"

namespace velmo::testing {
namespace {

// The cursor skips the separators: the four digits go to columns 2, 3, 5 and 6, and the next stop
// is column 10, the start of the priority.
TEST(TypedDigits, RunOnAcrossFieldsAndStopAtTheLastColumn) {
  EditorRig rig(3);
  rig.place(1, 6, 0, 2);
  rig.type("1231");
  EXPECT_EQ(rig.text_of(1, ENTERED_DATE_OFFSET), "12/31");
  EXPECT_EQ(rig.editor().current_field, 2);
  EXPECT_EQ(rig.editor().cursor_column, 10);
  EXPECT_EQ(row_text(rig.screen, 6, 2, 5), "12/31");
  EXPECT_EQ(rig.screen.hardware_column, 10);

  rig.place(1, 6, 4, 65);
  // The first eight digits fill columns 65, 66, 68, 69, 73, 74, 76 and 77. There is no field after
  // that, so the cursor stays on 77 and the 9 replaces the 5 of 12/25, without a beep.
  rig.type("0130" "1225" "9");
  EXPECT_EQ(rig.text_of(1, TIME_OFFSET), "01:30");
  EXPECT_EQ(rig.text_of(1, DUE_DATE_OFFSET), "12/29");  // the last digit overwrote itself
  EXPECT_EQ(rig.editor().current_field, 7);
  EXPECT_EQ(rig.editor().cursor_column, 77);
  EXPECT_EQ(rig.beeps(), 0);
  EXPECT_EQ(window_difference(rig), "");
}

// Only the kind of character is judged, not the date it makes: 7 is accepted and gives month 71. A
// blank moves on without erasing the digit, while a refused character leaves both text and cursor
// alone and beeps.
TEST(TypedDigits, ABlankStepsOverOtherCharactersBeep) {
  const struct {
    char key;
    const char* stored;  // the entered date afterwards
    int column, beeps;
  } cases[] = {
      {' ', "01/01", 3, 0}, {'7', "71/01", 3, 0}, {'a', "01/01", 2, 1},
      {'/', "01/01", 2, 1}, {'}', "01/01", 2, 1}, {'~', "01/01", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EditorRig rig(2);
    rig.place(1, 6, 0, 2);
    rig.press(ascii_key(c.key));
    EXPECT_EQ(rig.text_of(1, ENTERED_DATE_OFFSET), c.stored);
    EXPECT_EQ(rig.editor().cursor_column, c.column);
    EXPECT_EQ(rig.beeps(), c.beeps);
    EXPECT_EQ(rig.editor().list_modified, 1);  // any printable key may have meant a change
    EXPECT_EQ(window_difference(rig), "");
  }
}

TEST(TypedDescription, InsertAndOverwrite) {
  // These are exactly 48 characters, a full description. Column c holds character c - 15, so an
  // insertion at column 20 keeps the first 5, adds the x and keeps 42 more, which pushes out the
  // V. Column 62 holds character 47, the last, and typing there moves on to column 65, the next
  // field.
  const std::string full = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV";
  const struct {
    const char* name;
    std::string before;
    int column;
    InsertMode insert_mode;
    std::string after;
    int field, next_column;
  } cases[] = {
      {"insert at the start", "Task", 15, INSERTING, "xTask", 3, 16},
      {"insert inside", "Tsk", 16, INSERTING, "Txsk", 3, 17},
      {"overwrite inside", "Task", 16, OVERWRITING, "Txsk", 3, 17},
      {"insert into a full text loses its last character", full, 20, INSERTING,
       full.substr(0, 5) + "x" + full.substr(5, 42), 3, 21},
      {"insert at column 62 only replaces the last character", full, 62, INSERTING,
       full.substr(0, 47) + "x", 4, 65},
      {"overwrite at column 62", full, 62, OVERWRITING, full.substr(0, 47) + "x", 4, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig(2);
    std::string before = c.before;
    before.resize(DESCRIPTION_LENGTH, ' ');
    // The text goes straight into the state, so place has to follow: it redraws, and otherwise the
    // screen copied below would still show the old description.
    std::memcpy(rig.editor().task_at(1).text(DESCRIPTION_OFFSET), before.data(), before.size());
    rig.editor().insert_mode = c.insert_mode;
    rig.place(1, 6, 3, c.column);
    const Screen shown = rig.screen;
    rig.press(ascii_key('x'));

    std::string after = c.after;
    after.resize(DESCRIPTION_LENGTH, ' ');
    EXPECT_EQ(rig.description(1), after);
    EXPECT_EQ(rig.editor().current_field, c.field);
    EXPECT_EQ(rig.editor().cursor_column, c.next_column);
    EXPECT_EQ(window_difference(rig), "");
    // Only the description from the cursor on was touched.
    for (int column = 0; column < 80; ++column) {
      if (column < c.column || column > 62) {
        EXPECT_EQ(rig.screen.at(6, column), shown.at(6, column)) << column;
      }
    }
  }
}

// In the description, Bksp removes the character before the cursor and a blank comes in at the
// end: from column 16 the T goes and the cursor stands on 15. At the first column of a field it
// goes to the last column of the field before, so 65 leads to 62 and 5 to 3, with the text
// unchanged.
TEST(Backspace, DeletesLeftOnlyInTheDescription) {
  const struct {
    int field, column;
    const char* description;  // the first characters afterwards
    int settled_field, settled_column;
  } cases[] = {
      {3, 15, "Task number 1", 2, 12},  // nothing to the left in the field
      {3, 16, "ask number 1 ", 3, 15},
      {3, 62, "Task number 1", 3, 61},  // the last column deletes a blank
      {1, 6, "Task number 1", 1, 5},    // a date only moves the cursor
      {1, 5, "Task number 1", 0, 3},
      {4, 65, "Task number 1", 3, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column);
    EditorRig rig(2);
    rig.place(1, 6, c.field, c.column);
    rig.press(BKSP);
    EXPECT_EQ(rig.description(1).substr(0, 13), c.description);
    EXPECT_EQ(rig.text_of(1, ENTERED_DATE_OFFSET), "01/01");
    EXPECT_EQ(rig.editor().current_field, c.settled_field);
    EXPECT_EQ(rig.editor().cursor_column, c.settled_column);
    EXPECT_EQ(rig.beeps(), 0);
    EXPECT_EQ(window_difference(rig), "");
  }
}

TEST(DelAndIns, ActOnlyInTheDescription) {
  EditorRig rig(2);
  // Column 19 is character 4, the blank after "Task". Del pulls the rest left over it and leaves
  // the cursor in place, so the "-" typed in overwrite mode below lands on the n.
  rig.place(1, 6, 3, 19);
  rig.press(DEL);
  EXPECT_EQ(rig.description(1), padded_text("Tasknumber 1"));
  EXPECT_EQ(rig.editor().list_modified, 1);
  EXPECT_EQ(rig.screen.hardware_column, 19);
  EXPECT_EQ(window_difference(rig), "");

  // The rig starts in insert mode, so the first Ins switches to overwriting and the second
  // switches back. The loop below relies on that second press when it expects insert_mode to be 1.
  rig.press(INS);
  EXPECT_EQ(rig.editor().insert_mode, 0);
  EXPECT_EQ(rig.screen.cursor_shape, CursorShape::Underline);
  rig.press(ascii_key('-'));
  EXPECT_EQ(rig.description(1), padded_text("Task-umber 1"));
  rig.press(INS);
  EXPECT_EQ(rig.screen.cursor_shape, CursorShape::Insert);

  for (int field : {0, 2, 4, 7}) {
    SCOPED_TRACE(field);
    // The Del above has set the flag, so it is cleared for each field to show that neither key
    // sets it here. Outside the description both keys are ignored without a beep.
    rig.editor().list_modified = 0;
    rig.place(1, 6, field, field_first_column[field]);
    const Screen shown = rig.screen;
    rig.press(DEL);
    rig.press(INS);
    EXPECT_EQ(rig.screen.cells, shown.cells);
    EXPECT_EQ(rig.editor().insert_mode, 1);
    EXPECT_EQ(rig.editor().list_modified, 0);
  }
  EXPECT_EQ(rig.beeps(), 0);
}

// Tab and Shift-Tab stop at the first column of the neighbouring field, and beep without moving at
// either end of the row. Enter goes to the description of the next task from whichever field it is
// pressed in.
TEST(FieldKeys, TabShiftTabAndEnter) {
  const struct {
    KeyStroke key;
    int field, column;
    int to_field, to_column, to_task, beeps;
  } cases[] = {
      {TAB, 0, 3, 1, 5, 1, 0},       {TAB, 3, 40, 4, 65, 1, 0},
      {TAB, 6, 74, 7, 76, 1, 0},     {TAB, 7, 77, 7, 77, 1, 1},
      {SHIFT_TAB, 7, 77, 6, 73, 1, 0},  // the first column, not the last
      {SHIFT_TAB, 3, 40, 2, 10, 1, 0}, {SHIFT_TAB, 0, 3, 0, 3, 1, 1},
      {ENTER_KEY, 5, 69, 3, 15, 2, 0}, {ENTER_KEY, 3, 40, 3, 15, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key.word() << " field " << c.field);
    EditorRig rig(3);
    rig.place(1, 6, c.field, c.column);
    rig.press(c.key);
    EXPECT_EQ(rig.editor().current_field, c.to_field);
    EXPECT_EQ(rig.editor().cursor_column, c.to_column);
    EXPECT_EQ(rig.editor().current_task, c.to_task);
    EXPECT_EQ(rig.beeps(), c.beeps);
  }
  // With no task below, Enter beeps but still moves the cursor within the task, from column 74 to
  // 15.
  EditorRig last(3);
  last.place(2, 7, 6, 74);
  last.press(ENTER_KEY);
  EXPECT_EQ(last.beeps(), 1);
  EXPECT_EQ(last.editor().current_task, 2);
  EXPECT_EQ(last.editor().cursor_column, 15);  // left at the start of its description
}

// task_order lists the rows of the tasks first and the free rows after them. The new task takes
// the first free row, and the entries from the current position on move up by one: with 3 tasks
// and position 1, entry 3 goes to 1, and the old entries 1 and 2 become 2 and 3. Position and
// cursor row stay, so the new task appears under the cursor.
TEST(NewTask, GoesAboveTheCurrentOneWithTodaysDate) {
  const struct {
    int tasks, position, row;
  } cases[] = {{3, 1, 6}, {30, 20, 19}, {30, 14, 19}, {1, 0, 5}, {99, 98, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tasks << " tasks, position " << c.position);
    EditorRig rig(c.tasks);
    rig.place(c.position, c.row, 0, 3);
    // A copy, not a reference, because the key rearranges the order that is compared below.
    const EditorState before = rig.editor();
    rig.press(CTRL_ENTER);
    const EditorState& e = rig.editor();
    ASSERT_EQ(e.task_count, c.tasks + 1);
    EXPECT_EQ(e.current_task, c.position);
    EXPECT_EQ(e.cursor_row, c.row);
    EXPECT_EQ(e.current_field, 3);
    EXPECT_EQ(e.cursor_column, 15);
    EXPECT_EQ(e.list_modified, 1);
    EXPECT_EQ(e.task_order[c.position], before.task_order[c.tasks]);  // the first free row
    for (int p = 0; p < c.tasks; ++p)
      EXPECT_EQ(e.task_order[p < c.position ? p : p + 1], before.task_order[p]);
    EXPECT_EQ(rig.text_of(c.position, ENTERED_DATE_OFFSET), "12/21");
    EXPECT_EQ(rig.text_of(c.position, PRIORITY_OFFSET), "   ");
    EXPECT_EQ(rig.description(c.position), std::string(48, ' '));
    EXPECT_EQ(rig.text_of(c.position, TIME_OFFSET), "00:00");
    EXPECT_EQ(rig.text_of(c.position, DUE_DATE_OFFSET), "12/21");
    EXPECT_EQ(window_difference(rig), "");
    const std::string count = "THINGS.2DO     " + std::to_string(c.tasks + 1) + " Tasks";
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, static_cast<int>(count.size())), count);
  }
}

TEST(NewTask, RefusedWithoutAFreeRowAndInOtherModes) {
  // Free rows are the entries from task_count up to held_start, so none is left when the two are
  // equal, be it at 100 or at 40. The third case has free rows and is refused for its mode alone.
  // In editing mode even a refused key marks the list as modified.
  const struct {
    const char* name;
    int tasks, held_start;
    EditorMode mode;
    int modified;
  } cases[] = {
      {"100 tasks", 100, 100, EDITING, 1},
      {"the rest held", 40, 40, EDITING, 1},
      {"prioritizing", 5, 100, PRIORITIZING, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig(c.tasks);
    rig.editor().held_start = c.held_start;
    rig.editor().editor_mode = c.mode;
    rig.editor().priority_column = 10;
    // The mode is set before place, whose redraw then draws the screen as that mode shows it; the
    // copy below would otherwise differ for that reason alone.
    rig.place(2, 7, 2, 10);
    const EditorState before = rig.editor();
    const Screen shown = rig.screen;
    rig.press(CTRL_ENTER);
    EXPECT_EQ(rig.beeps(), 1);
    EXPECT_EQ(rig.editor().task_count, c.tasks);
    EXPECT_EQ(rig.editor().task_order, before.task_order);
    EXPECT_EQ(rig.editor().list_modified, c.modified);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(rig.screen, row), row_text(shown, row));
  }
}

// The list never becomes empty: deleting its one task puts the default task in its place, and the
// count stays 1.
TEST(DeleteTask, TheOnlyTaskBecomesTheDefaultOneUnmodified) {
  EditorRig rig;
  rig.type("Ab");
  // Typing has set the flag; clearing it lets the check below show that this deletion does not set
  // it again.
  rig.editor().list_modified = 0;
  rig.press(CTRL_BKSP);
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_count, 1);
  EXPECT_EQ(e.held_start, 100);
  EXPECT_EQ(e.list_modified, 0);
  EXPECT_EQ(rig.description(0).substr(0, 24), "Update Things-To-Do List");
  EXPECT_EQ(row_text(rig.screen, 5, 15, 24), "Update Things-To-Do List");
  EXPECT_EQ(window_difference(rig), "");
}

TEST(DeleteTask, ClosesTheGapAndKeepsTheColumn) {
  // The window shows 15 tasks on rows 5 to 19. After a deletion the next task normally moves under
  // the cursor. The last task has none after it, so the position drops by one and the cursor goes
  // up a row, from 9 to 8; on row 5 it cannot, so the row stays and task 18 is shown there.
  const struct {
    const char* name;
    int tasks, position, row;
    int to_position, to_row;
  } cases[] = {
      {"middle of a short list", 5, 1, 6, 1, 6},
      {"the next task comes up from below the window", 30, 10, 8, 10, 8},
      {"on the bottom row", 30, 14, 19, 14, 19},
      {"the last task, cursor moves up", 5, 4, 9, 3, 8},
      {"the last task on row 5 shows the previous one there", 20, 19, 5, 18, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig(c.tasks);
    rig.place(c.position, c.row, 4, 66);
    const std::string next = c.position + 1 < c.tasks ? rig.description(c.position + 1) : "";
    // The row number has to be read before the key, because the entry at this position then
    // belongs to the next task. An ordinary task's row goes to the head of the free rows, just
    // behind the last task.
    const std::int16_t row = rig.editor().task_order[c.position];
    rig.press(CTRL_BKSP);
    const EditorState& e = rig.editor();
    EXPECT_EQ(e.task_count, c.tasks - 1);
    EXPECT_EQ(e.current_task, c.to_position);
    EXPECT_EQ(e.cursor_row, c.to_row);
    EXPECT_EQ(e.current_field, 4);
    EXPECT_EQ(e.cursor_column, 66);
    EXPECT_EQ(e.task_order[e.task_count], row);  // a free row again
    EXPECT_EQ(e.held_start, 100);
    if (!next.empty()) {
      EXPECT_EQ(rig.description(c.position), next);
    }
    EXPECT_EQ(e.list_modified, 1);
    EXPECT_EQ(window_difference(rig), "");
  }
}

// MARK takes the marked task off through the same path; when it was the last,
// the highlight goes up a row and nothing is left on the row it stood on.
TEST(DeleteTask, WhileMarkingTheLastTaskLeavesNoTrace) {
  EditorRig rig(5);
  rig.place(4, 9);
  rig.editor().editor_mode = MARKING;
  rig.editor().marked_screen_row = 9;
  rig.editor().marked_task = 4;
  rig.redraw();
  rig.editor().redraw_flags = 0;  // as the key loop leaves them for MARK
  // This call bypasses the key loop, so refresh_step has to follow it to bring the screen up to
  // date.
  delete_current_task(rig.popup);
  refresh_step(rig.popup);
  EXPECT_EQ(rig.editor().cursor_row, 8);
  // Five tasks fill rows 5 to 9, so row 10 has never held one and serves as the pattern of an
  // empty row.
  EXPECT_EQ(row_text(rig.screen, 9), row_text(rig.screen, 10));  // only the rules
  const Settings& s = rig.v->settings;
  EXPECT_EQ(attribute_row(rig.screen, 8, s.normal_attribute, s.highlight_attribute),
            std::string(15, 'n') + std::string(48, 'h') + std::string(17, 'n'));
  EXPECT_EQ(window_difference(rig), "");
}

TEST(DeleteTask, AStandingTaskIsHeldAlsoWhenTheTableIsFull) {
  // The list has as many tasks as held_start, so there is no free row in either round; at 97 three
  // rows are held already. A "*" in the priority makes the task a standing one, whose row is held
  // instead of freed: held_start drops by one, and that entry, 99 or 96, names the row.
  for (int held : {100, 97}) {
    SCOPED_TRACE(held);
    EditorRig rig(held);  // no free row left
    rig.editor().held_start = held;
    std::memcpy(rig.editor().task_at(50).text(PRIORITY_OFFSET), "B*a", 3);
    rig.place(50, 12);
    const std::int16_t row = rig.editor().task_order[50];
    rig.press(CTRL_BKSP);
    const EditorState& e = rig.editor();
    EXPECT_EQ(e.task_count, held - 1);
    EXPECT_EQ(e.held_start, held - 1);
    EXPECT_EQ(e.task_order[e.held_start], row);
    EXPECT_TRUE(order_is_permutation(e));
    EXPECT_EQ(rig.description(50), task_description(51));
    EXPECT_EQ(window_difference(rig), "");
    // With no free row, a new task is still refused.
    rig.press(CTRL_ENTER);
    // The deletion lowered task_count and held_start together, so they are still equal and
    // Ctrl-Enter finds nothing to take.
    EXPECT_EQ(rig.editor().task_count, held - 1);
    EXPECT_EQ(rig.beeps(), 1);
  }
}

TEST(DeleteTask, StandingTasksWaitBelowTheFreeRows) {
  EditorRig rig(10);
  // The "*" counts in any of the three places of the priority; here it stands in the first and in
  // the last.
  std::memcpy(rig.editor().task_at(3).text(PRIORITY_OFFSET), "*  ", 3);
  std::memcpy(rig.editor().task_at(4).text(PRIORITY_OFFSET), "  *", 3);
  rig.place(3, 8);
  // Both rows are noted before the deletions. The second task moves up to position 3 once the
  // first is gone, so the same key pressed twice takes both.
  const std::int16_t first = rig.editor().task_order[3], second = rig.editor().task_order[4];
  rig.press(CTRL_BKSP);
  rig.press(CTRL_BKSP);
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_count, 8);
  // The held rows grow down from the end of the table: the first goes to entry 99, the second to
  // 98, and entries 8 to 97 stay free for new tasks.
  EXPECT_EQ(e.held_start, 98);
  EXPECT_EQ(e.task_order[99], first);
  EXPECT_EQ(e.task_order[98], second);
  EXPECT_TRUE(order_is_permutation(e));
  rig.press(CTRL_ENTER);  // takes a free row, never a held one
  EXPECT_EQ(rig.editor().held_start, 98);
  EXPECT_NE(rig.editor().task_order[3], first);
  EXPECT_NE(rig.editor().task_order[3], second);
}

}  // namespace
}  // namespace velmo::testing
