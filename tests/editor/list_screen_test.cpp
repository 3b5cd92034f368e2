// The list screen's drawing operations that other handlers build on.
#include "editor/list_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/drawing.h"
#include "popup_rig.h"
#include "support/screen_text.h"
#include "task_fixture.h"

namespace velmo::testing {
namespace {

// Calls the drawing functions directly on an in-memory screen, with no key loop running, and reads
// the cells back as text and as attribute codes. Each fixture test starts from the form that SetUp
// puts on screen; show_form also sets up the date and the task table, and tests that list tasks
// add them with fill_tasks. Where it matters, a row is first filled with '~' or blanks, so that
// cells a drawing leaves alone can be told from those it writes.
struct ListScreenTest : ::testing::Test {
  PopupRig rig;
  void SetUp() override { rig.show_form(); }
  std::string attributes(int row) {
    return attribute_row(rig.screen, row, rig.v->settings.normal_attribute,
                         rig.v->settings.highlight_attribute);
  }
};

TEST(ScreenForm, EveryAttributeIsTheNormalOne) {
  // 0x1E differs from the 0x07 the settings start with, so a form that ignored its argument would
  // fail here.
  const ScreenForm form = make_screen_form(0x1E);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) ASSERT_EQ(form.attribute(row, column), 0x1E);
}

TEST_F(ListScreenTest, MessageLineIsBlankedThenWrittenFromColumn14) {
  // The long text goes first on purpose: "Short" covers only columns 14 to 18, so without the
  // blanking the old message would show from column 19 on.
  show_message(rig.popup, "A long message that fills most of the message line...");
  EXPECT_EQ(show_message(rig.popup, "Short"), 0);
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 11),
            cp437_from_utf8("║  Short                                                 ║ Esc=QUIT ║"));
  EXPECT_EQ(attributes(MESSAGE_ROW), std::string(13, 'n') + std::string(54, 'h') + std::string(13, 'n'));
}

TEST_F(ListScreenTest, TaskRowWritesItsTextsAndRulesOnly) {
  // Tildes that survive mark the gaps between the fields: draw_task_row clears nothing, so whoever
  // reuses a row must blank it first.
  fill_cells(rig.screen, '~', 9, 1, 78, 0);
  fill_tasks(rig.editor(), 1);
  draw_task_row(rig.popup.screen, rig.popup.v, rig.editor().task_at(0), 9);
  EXPECT_EQ(row_text(rig.screen, 9),
            cp437_from_utf8("║~01/00~│~B2 ~~Task number 0                                   ~~00:00~│~12/00~║"));
}

// A loaded record keeps its bytes: texts without their zeros run on into the
// next fields, but the drawing stops at the record's end (a record of its own
// here, so that a read past it is caught).
TEST_F(ListScreenTest, ATaskWithoutTerminatorsIsDrawnToTheRecordsEndOnly) {
  auto record = std::make_unique<TaskRecord>();
  record->bytes.fill('X');
  fill_cells(rig.screen, '~', 9, 1, 78, 0);
  // The first text's run covers columns 8 and 71, so the rules show only if they are drawn after
  // the texts. Column 79 must keep the frame.
  draw_task_row(rig.popup.screen, rig.popup.v, *record, 9);
  // Column 1 was not written; 2-72 from the entered date's run, then each later
  // text from its own column to the record's end; the rules at 8 and 71.
  EXPECT_EQ(row_text(rig.screen, 9), cp437_from_utf8("║~") + std::string(6, 'X') +
                                         cp437_from_utf8("│") + std::string(62, 'X') +
                                         cp437_from_utf8("│") + std::string(7, 'X') +
                                         cp437_from_utf8("║"));
}

TEST_F(ListScreenTest, ScrollingOneLineMovesOnlyTheWindowBelowTheTopRow) {
  // Fifteen tasks fill rows 5 to 19 exactly, so each row has its own text and a wrong move shows.
  fill_tasks(rig.editor(), 15);
  redraw_list_window(rig.popup.screen, rig.popup.v);
  const Screen before = rig.screen;

  scroll_list_window(rig.popup.screen, rig.popup.v, SCROLL_DOWN, 9);
  for (int row = 10; row <= 19; ++row)
    EXPECT_EQ(row_text(rig.screen, row, 1, 78), row_text(before, row - 1, 1, 78)) << row;
  // The freed line loses its rules at columns 8 and 71 too; a caller has to draw the row again,
  // not just its texts.
  EXPECT_EQ(row_text(rig.screen, 9, 1, 78), std::string(78, ' '));
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(row_text(rig.screen, row), row_text(before, row));
  for (int row = 5; row <= 19; ++row) {
    EXPECT_EQ(row_text(rig.screen, row, 0, 1), row_text(before, row, 0, 1));
    EXPECT_EQ(row_text(rig.screen, row, 79, 1), row_text(before, row, 79, 1));
  }
  EXPECT_EQ(row_text(rig.screen, 20), row_text(before, 20));

  // Row 6 was above the first scroll's top row, so it still has its old text to move up into row
  // 5.
  scroll_list_window(rig.popup.screen, rig.popup.v, SCROLL_UP, 5);
  EXPECT_EQ(row_text(rig.screen, 5, 1, 78), row_text(before, 6, 1, 78));
  EXPECT_EQ(row_text(rig.screen, 19, 1, 78), std::string(78, ' '));
  EXPECT_EQ(attributes(19), std::string(80, 'n'));
}

TEST_F(ListScreenTest, ListRowShowsTheTaskOrOnlyTheRules) {
  fill_tasks(rig.editor(), 2);
  fill_cells(rig.screen, ' ', 12, 1, 78, 0);
  draw_list_row(rig.popup.screen, rig.popup.v, 12, 1);
  EXPECT_EQ(row_text(rig.screen, 12, 15, 48), task_description(1));
  fill_cells(rig.screen, ' ', 13, 1, 78, 0);
  // With two tasks the last position is 1, so position 2 is past the end and gets the rules alone.
  draw_list_row(rig.popup.screen, rig.popup.v, 13, 2);
  EXPECT_EQ(row_text(rig.screen, 13),
            cp437_from_utf8("║       │                                                              │       ║"));
}

TEST_F(ListScreenTest, DateLineReplacesALongerDate) {
  const struct {
    int year, month, day;
    const char* line;
  } dates[] = {
      {1987, 9, 30, "║ Things To Do VELMO           W E D N E S D A Y            September 30, 1987 ║"},
      {1986, 5, 4, "║ Things To Do VELMO              S U N D A Y                      May 4, 1986 ║"},
      {1988, 6, 10, "║ Things To Do VELMO              F R I D A Y                    June 10, 1988 ║"},
  };
  // All dates go onto the same screen, the longest first: leftovers of "September 30, 1987" would
  // show beside "May 4, 1986". Only year, month and day are set, so the weekday has to be worked
  // out from them.
  for (const auto& d : dates) {
    EditorState& e = rig.editor();
    e.current_year = d.year, e.current_month = d.month, e.current_day = d.day;
    draw_date_line(rig.popup.screen, rig.popup.v);
    EXPECT_EQ(row_text(rig.screen, 1), cp437_from_utf8(d.line));
    EXPECT_EQ(attributes(1), std::string(80, 'n'));
  }
}

}  // namespace
}  // namespace velmo::testing
