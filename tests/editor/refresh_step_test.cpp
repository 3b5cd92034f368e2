// refresh_step: the cursor settled between fields and modes, the list and status
// redrawn on request, the marking highlight, the cursor's shape and place.
#include <gtest/gtest.h>

#include "console/drawing.h"
#include "editor/list_screen.h"
#include "popup_rig.h"
#include "support/screen_text.h"
#include "task_fixture.h"

namespace velmo::testing {
namespace {

// Clears redraw_flags once the form is up, so a refresh draws only what the test itself asks for.
struct RefreshTest : ::testing::Test {
  PopupRig rig;
  void SetUp() override {
    rig.show_form();
    rig.editor().redraw_flags = 0;
  }
  EditorState& e() { return rig.editor(); }
  std::uint8_t normal() const { return rig.v->settings.normal_attribute; }
  std::uint8_t highlight() const { return rig.v->settings.highlight_attribute; }
  void refresh() { refresh_step(rig.popup); }
};

// A move off a field's end arrives as a column outside the field plus a direction, and the refresh
// settles it on the nearest column of the neighbouring field. Column 67 shows why field and
// direction both matter: going right from field 4 it becomes 68, going left from field 5 it
// becomes 66. At the outer ends the cursor is clamped, so 78 becomes 77.
TEST_F(RefreshTest, CrossesEveryFieldGapAndStopsAtTheEnds) {
  const struct {
    int field, column, direction;  // after the move
    int settled_field, settled_column;
  } cases[] = {
      // Right, off the last column of each field.
      {0, 4, +1, 1, 5}, {1, 7, +1, 2, 10}, {2, 13, +1, 3, 15}, {3, 63, +1, 4, 65},
      {4, 67, +1, 5, 68}, {5, 70, +1, 6, 73}, {6, 75, +1, 7, 76}, {7, 78, +1, 7, 77},
      // Left, off the first column of each field.
      {0, 1, -1, 0, 2}, {1, 4, -1, 0, 3}, {2, 9, -1, 1, 6}, {3, 14, -1, 2, 12},
      {4, 64, -1, 3, 62}, {5, 67, -1, 4, 66}, {6, 72, -1, 5, 69}, {7, 75, -1, 6, 74},
      // Moves inside a field, and a column reached without a move, stay.
      {0, 3, +1, 0, 3}, {3, 16, +1, 3, 16}, {3, 62, -1, 3, 62}, {7, 76, -1, 7, 76},
      {0, 4, 0, 0, 4}, {3, 14, 0, 3, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "field " << c.field << " column " << c.column
                                      << " direction " << c.direction);
    e().current_field = c.field;
    e().cursor_column = c.column;
    e().cursor_direction = static_cast<CursorDirection>(c.direction);
    refresh();
    EXPECT_EQ(e().current_field, c.settled_field);
    EXPECT_EQ(e().cursor_column, c.settled_column);
    // The move is used up here, so the next refresh cannot carry it on a second time.
    EXPECT_EQ(e().cursor_direction, 0);
    EXPECT_EQ(rig.screen.hardware_row, 5);
    EXPECT_EQ(rig.screen.hardware_column, c.settled_column);
  }
}

TEST_F(RefreshTest, PrioritizingHoldsTheColumnAndTheField) {
  e().editor_mode = PRIORITIZING;
  e().priority_column = 11;
  e().current_field = 2;
  e().cursor_column = 13;  // a move off the field's end is not carried on
  e().cursor_direction = MOVED_RIGHT;
  // In editing mode this same state would settle on field 3, column 15. Here priority_column wins,
  // and the pending direction is cleared all the same.
  refresh();
  EXPECT_EQ(e().current_field, 2);
  EXPECT_EQ(e().cursor_column, 11);
  EXPECT_EQ(e().cursor_direction, 0);
  EXPECT_EQ(rig.screen.hardware_column, 11);
  EXPECT_EQ(rig.screen.cursor_shape, CursorShape::Underline);
}

TEST_F(RefreshTest, ShortListLeavesOnlyTheRulesBelowIt) {
  fill_tasks(e(), 3);
  e().current_task = 2;
  e().cursor_row = 6;  // so the window starts with the task at position 1
  // Dirties the inside of all fifteen list rows, so a cell the redraw fails to overwrite shows up
  // as '#'. The frame in columns 0 and 79 is left alone.
  for (int row = 5; row <= 19; ++row) fill_cells(rig.screen, '#', row, 1, 78, 0x4E);
  e().redraw_flags = redraw_list;
  refresh();

  const std::string rules_only = cp437_from_utf8(
      "║       │                                                              │       ║");
  for (int row = 5; row <= 19; ++row) {
    SCOPED_TRACE(row);
    if (row <= 6) {
      // The window starts at position 2 - (6 - 5) = 1, so rows 5 and 6 show positions 1 and 2 and
      // the rows below have no task.
      const int position = row - 4;
      EXPECT_EQ(row_text(rig.screen, row, 15, 48), task_description(position));
      EXPECT_EQ(row_text(rig.screen, row, 0, 16), cp437_from_utf8("║ 01/0" + std::to_string(position) + " │ B2   T"));
    } else {
      EXPECT_EQ(row_text(rig.screen, row), rules_only);
    }
    EXPECT_EQ(attribute_row(rig.screen, row, normal(), highlight()), std::string(80, 'n'));
  }
  EXPECT_EQ(row_text(rig.screen, 4, 0, 1), cp437_from_utf8("╟"));
  EXPECT_EQ(row_text(rig.screen, 20, 0, 1), cp437_from_utf8("╠"));
}

TEST_F(RefreshTest, WindowIsDrawnOnlyWhenAsked) {
  e().redraw_flags = redraw_list;
  refresh();
  fill_tasks(e(), 3);
  // The table holds three new tasks by now, yet with just the status flag set the window keeps the
  // single task drawn before.
  e().redraw_flags = redraw_status;
  refresh();
  EXPECT_EQ(row_text(rig.screen, 5, 15, 24), "Update Things-To-Do List");
  EXPECT_EQ(row_text(rig.screen, 6, 15, 24), std::string(24, ' '));
}

TEST_F(RefreshTest, StatusTextIsRebuiltOnlyWhenAskedOrWhileATimeIsTyped) {
  const struct {
    int total_time_mode;
    EditorMode mode;
    int field, flags;
    bool rebuilt;
  } cases[] = {
      {0, EDITING, 3, 0, false},
      {0, EDITING, 3, redraw_status, true},
      {0, EDITING, 4, 0, false},
      {1, EDITING, 4, 0, true},
      {1, EDITING, 5, 0, true},
      {1, EDITING, 3, 0, false},
      {1, EDITING, 6, 0, false},
      {1, PRIORITIZING, 4, 0, false},
  };
  // Without the flag, a rebuild needs three things at once: total_time_mode on, editing mode, and
  // the cursor in field 4 or 5. If one is missing, the earlier message stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "total " << c.total_time_mode << " mode " << c.mode
                                      << " field " << c.field << " flags " << c.flags);
    rig.v->settings.total_time_mode = c.total_time_mode;
    e().editor_mode = c.mode;
    e().current_field = c.field;
    e().cursor_column = field_first_column[c.field];
    e().redraw_flags = c.flags;
    // Puts known text on the message row before the refresh, so its survival shows that nothing
    // was rebuilt. Both expected strings fill the 18 cells compared.
    show_message(rig.popup, "an earlier message");
    refresh();
    const std::string shown = row_text(rig.screen, MESSAGE_ROW, 14, 18);
    EXPECT_EQ(shown, c.rebuilt ? "THINGS.2DO     1 T" : "an earlier message");
  }
}

TEST_F(RefreshTest, CursorShapeFollowsInsertModeOnlyInTheDescription) {
  const struct {
    int field, column, insert_mode;
    CursorShape shape;
  } cases[] = {
      {3, 15, 1, CursorShape::Insert},    {3, 62, 1, CursorShape::Insert},
      {3, 15, 0, CursorShape::Underline}, {2, 12, 1, CursorShape::Underline},
      {4, 65, 1, CursorShape::Underline}, {0, 2, 1, CursorShape::Underline},
      {7, 77, 1, CursorShape::Underline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    e().current_field = c.field;
    e().cursor_column = c.column;
    e().insert_mode = static_cast<InsertMode>(c.insert_mode);
    // Row and task have to agree: 7 - (12 - 5) = 0 keeps position 0 at the top of the window.
    e().cursor_row = 12;
    e().current_task = 7;
    refresh();
    EXPECT_EQ(rig.screen.cursor_shape, c.shape);
    EXPECT_EQ(rig.screen.hardware_row, 12);
    EXPECT_EQ(rig.screen.hardware_column, c.column);
  }
}

struct MarkingTest : RefreshTest {
  // Draws the list while the mode is still editing and only then switches to MARKING, so the tests
  // start from a window without a highlight.
  void SetUp() override {
    RefreshTest::SetUp();
    fill_tasks(e(), 30);
    e().redraw_flags = redraw_list;
    refresh();  // the window shows positions 0-14
    e().editor_mode = MARKING;
    e().redraw_flags = 0;
  }
  // Keeps columns 15 to 62, the description field, with one letter per cell: 'h' for highlighted,
  // 'n' for normal.
  std::string description_attributes(int row) {
    return attribute_row(rig.screen, row, normal(), highlight()).substr(15, 48);
  }
};

TEST_F(MarkingTest, HighlightFollowsTheCursorRow) {
  e().current_task = 2;
  e().cursor_row = 7;
  e().current_field = 3;
  e().cursor_column = 20;
  // This refresh records the highlighted row and its task in marked_screen_row and marked_task.
  // The next one relies on them to turn row 7 back to normal with task 2's text before it
  // highlights row 8.
  refresh();
  EXPECT_EQ(description_attributes(7), std::string(48, 'h'));
  EXPECT_EQ(e().marked_screen_row, 7);
  EXPECT_EQ(e().marked_task, 2);
  EXPECT_EQ(e().cursor_column, 0);
  EXPECT_TRUE(rig.screen.cursor_hidden());

  e().current_task = 3;
  e().cursor_row = 8;
  refresh();
  EXPECT_EQ(description_attributes(7), std::string(48, 'n'));
  EXPECT_EQ(row_text(rig.screen, 7, 15, 48), task_description(2));
  EXPECT_EQ(description_attributes(8), std::string(48, 'h'));
  EXPECT_EQ(e().marked_screen_row, 8);
  EXPECT_EQ(e().marked_task, 3);
}

TEST_F(MarkingTest, LeavesTheStatusTextAlone) {
  show_message(rig.popup, "MARK: choose a task");
  // Marking mode passes over even an explicit status request, since the rebuilt text would wipe
  // its prompt from the shared message row.
  e().redraw_flags = redraw_status;
  e().current_task = 0;
  e().cursor_row = 5;
  refresh();
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 19), "MARK: choose a task");
}

TEST_F(MarkingTest, AfterARedrawTheOldRowShowsItsNewTask) {
  // The recorded task is out of date once the list is redrawn: row 5 now shows position 16 - (6 -
  // 5) = 15. Restoring the row from marked_task would put task 0's text over it.
  e().marked_screen_row = 5;
  e().marked_task = 0;
  e().current_task = 16;  // the window now starts at position 15
  e().cursor_row = 6;
  e().redraw_flags = redraw_list;
  refresh();
  EXPECT_EQ(row_text(rig.screen, 5, 15, 48), task_description(15));
  EXPECT_EQ(description_attributes(5), std::string(48, 'n'));
  EXPECT_EQ(description_attributes(6), std::string(48, 'h'));
}

TEST_F(MarkingTest, AMarkedRowOutsideTheWindowIsNotWritten) {
  // Paging up from row 19 moves the marked row onto the frame's row 20.
  const std::string frame_row = row_text(rig.screen, 20);
  const std::string frame_attributes = attribute_row(rig.screen, 20, normal(), highlight());
  // The list ends at row 19, so the step that turns the old row back to normal has to skip row 20,
  // while row 19 still gets its highlight.
  e().marked_screen_row = 20;
  e().marked_task = 15;
  e().current_task = 14;
  e().cursor_row = 19;
  refresh();
  EXPECT_EQ(row_text(rig.screen, 20), frame_row);
  EXPECT_EQ(attribute_row(rig.screen, 20, normal(), highlight()), frame_attributes);
  EXPECT_EQ(description_attributes(19), std::string(48, 'h'));
}

}  // namespace
}  // namespace velmo::testing
