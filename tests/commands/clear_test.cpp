// CLEAR: the question, and the fresh list of one default task after Y.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/commands.h"
#include "editor/key_loop.h"
#include "list_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// Padded to the 54 columns read from column 13, so a match also shows that nothing of the status
// text is left behind the question.
const char* const QUESTION_LINE = " Clear all tasks? [Y/N]                               ";

TEST(Clear, NoLeavesTheListTheCursorAndTheScreen) {
  for (char answer : {'n', 'N'}) {
    SCOPED_TRACE(answer);
    ListRig rig(20);
    rig.place_cursor(12, 9, 6, 74);
    EditorState& e = rig.editor();
    // With 20 tasks listed, 98 marks the last two places of the order as held tasks, which a
    // refused CLEAR must not give up.
    e.held_start = 98;
    const EditorState kept = e;
    const Screen before = rig.screen;
    rig.keys.script.push(ascii_key('x'));  // not an answer: beeps
    rig.keys.script.push(ascii_key(answer));
    run_key_handler(rig.popup, clear_command);

    // One screen is kept for each key read: the first shows the question as 'x' met it, the second
    // as the answer met it.
    ASSERT_EQ(rig.keys.seen.size(), 2u);
    EXPECT_EQ(row_text(rig.keys.seen[0], MESSAGE_ROW, 13, 54), QUESTION_LINE);
    EXPECT_TRUE(rig.keys.seen[0].cursor_hidden());
    EXPECT_EQ(rig.screen.pending_beeps, 1);
    EXPECT_EQ(e.task_order, kept.task_order);
    EXPECT_EQ(e.task_count, 20);
    EXPECT_EQ(e.held_start, 98);
    EXPECT_EQ(e.current_task, 12);
    EXPECT_EQ(e.cursor_row, 9);
    EXPECT_EQ(e.current_field, 6);
    EXPECT_EQ(e.cursor_column, 74);
    EXPECT_EQ(e.redraw_flags, redraw_status);  // only the status text comes back
    // The question was written over the message row, so equal cells show that the row has been put
    // back as well.
    EXPECT_EQ(rig.screen.cells, before.cells) << screen_picture(rig.screen);
    EXPECT_EQ(rig.screen.hardware_row, 9);
    EXPECT_EQ(rig.screen.hardware_column, 74);
  }
}

// A full table: 97 tasks in reverse row order and 3 held behind them.
TEST(Clear, YesGivesOneDefaultTaskAndGivesUpTheHeldOnes) {
  for (int modified : {0, 1}) {
    SCOPED_TRACE(modified);
    ListRig rig(97);
    EditorState& e = rig.editor();
    // Without the reversal the check for task_order[k] == k below could pass even if CLEAR never
    // reset the order.
    std::reverse(e.task_order.begin(), e.task_order.end());
    e.held_start = 97;
    rig.place_cursor(50, 12, 4, 65);
    e.list_modified = modified;
    const TaskRecord row1 = e.task_table[1];
    rig.clock.day = 22;  // midnight has passed since the pop-up opened
    rig.keys.script.push(ascii_key(modified ? 'Y' : 'y'));
    run_key_handler(rig.popup, clear_command);

    EXPECT_EQ(e.task_count, 1);
    // held_start equal to TABLE_ROWS means that no task is held; it was 97, for three.
    EXPECT_EQ(e.held_start, TABLE_ROWS);
    for (int k = 0; k < TABLE_ROWS; ++k) ASSERT_EQ(e.task_order[k], k) << k;
    EXPECT_EQ(e.current_task, 0);
    EXPECT_EQ(e.cursor_row, 5);
    EXPECT_EQ(e.current_field, 3);
    EXPECT_EQ(e.cursor_column, 15);
    // CLEAR neither sets nor clears the flag, hence the run with each value.
    EXPECT_EQ(e.list_modified, modified);
    EXPECT_EQ(e.task_table[1].bytes, row1.bytes);  // rows outside the list keep their bytes

    // The new task is dated 12/21 although the clock now says the 22nd: the date is the one from
    // the opening of the pop-up.
    EXPECT_EQ(row_text(rig.screen, 5),
              cp437_from_utf8("║ 12/21 │ A1*  Update Things-To-Do List                          "
                              "00:15 │ 12/21 ║"));
    for (int row = 6; row <= 19; ++row)
      EXPECT_EQ(row_text(rig.screen, row),
                cp437_from_utf8("║       │                                                     "
                                "         │       ║"))
          << row;
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 13, 54),
              " THINGS.2DO     1 Tasks      Press F1 for Help.       ");
    EXPECT_EQ(rig.screen.hardware_row, 5);
    EXPECT_EQ(rig.screen.hardware_column, 15);
  }
}

}  // namespace
}  // namespace velmo::testing
