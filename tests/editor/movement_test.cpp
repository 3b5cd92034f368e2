// The movement keys at both ends of lists shorter than, as long as and longer
// than the window, and the marking highlight that follows them.
#include <gtest/gtest.h>

#include "editor_rig.h"

namespace velmo::testing {
namespace {

// Tables of moves are played through the editor, each entry giving a key, the task and screen row
// it starts from and the ones it must end on. run_moves builds a new rig for each entry, so
// entries do not depend on their order, while the marking tests let moves build on each other in
// one rig. The window's 15 rows are screen rows 5-19, and the task on the top row is the current
// task minus (cursor row - 5).
struct Place {
  int task, row;
};

struct MoveCase {
  KeyStroke key;
  Place from, to;  // to == from and a beep: refused
  // Needed besides the places, since an accepted key may leave the place as it was: Ctrl-Home on a
  // single task stays at 0@5 yet must not beep.
  bool beep;
};

std::string key_name(KeyStroke key) {
  static const std::pair<std::uint8_t, const char*> names[] = {
      {0x48, "Up"},        {0x50, "Down"},      {0x49, "PgUp"},     {0x51, "PgDn"},
      {0x84, "Ctrl-PgUp"}, {0x76, "Ctrl-PgDn"}, {0x77, "Ctrl-Home"}, {0x75, "Ctrl-End"}};
  for (const auto& [scan, name] : names)
    if (key.ascii == 0 && key.scan == scan) return name;
  return key.ascii == 0x0D ? "Enter" : "key " + std::to_string(key.word());
}

void run_moves(int tasks, const std::vector<MoveCase>& cases) {
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << tasks << " tasks, " << key_name(c.key) << " from "
                                      << c.from.task << "@" << c.from.row);
    EditorRig rig(tasks);
    // Column 30 lies inside field 3, the description at 15-62, so a vertical move that resets the
    // column or the field is noticed.
    rig.place(c.from.task, c.from.row, 3, 30);
    const std::string list_before = rig.description(0);
    rig.press(c.key);
    const EditorState& e = rig.editor();
    EXPECT_EQ(e.current_task, c.to.task);
    EXPECT_EQ(e.cursor_row, c.to.row);
    EXPECT_EQ(rig.beeps(), c.beep ? 1 : 0);
    EXPECT_EQ(e.current_field, 3);
    EXPECT_EQ(e.cursor_column, 30);
    EXPECT_EQ(e.list_modified, 0);
    EXPECT_EQ(rig.screen.hardware_row, c.to.row);
    EXPECT_EQ(window_difference(rig), "");
  }
}

TEST(Movement, OneTask) {
  const Place only{0, 5};
  run_moves(1, {
                   {UP, only, only, true},        {DOWN, only, only, true},
                   {PGUP, only, only, true},
                   {PGDN, only, only, true},      {CTRL_PGUP, only, only, true},
                   {CTRL_PGDN, only, only, true}, {CTRL_HOME, only, only, false},
                   {CTRL_END, only, only, false},
               });
}

TEST(Movement, FifteenTasksFillTheWindow) {
  const Place top{0, 5}, bottom{14, 19};
  // With task 14 on row 19 the window starts at task 0 (14 - 14), so PgUp has nothing above to
  // bring in.
  run_moves(15, {
                    {UP, top, top, true},           {DOWN, top, {1, 6}, false},
                    {PGUP, top, top, true},         {PGDN, top, {1, 5}, false},
                    {CTRL_PGUP, top, top, true},    {CTRL_PGDN, top, top, true},
                    {CTRL_END, top, bottom, false}, {UP, bottom, {13, 18}, false},
                    {DOWN, bottom, bottom, true},   {PGUP, bottom, bottom, true},
                    {PGDN, bottom, {14, 18}, false},  // the last task moves up a row
                    {CTRL_PGDN, bottom, bottom, true}, {CTRL_HOME, bottom, top, false},
                });
}

TEST(Movement, SixteenTasksScrollByOne) {
  const Place top{0, 5}, bottom{15, 19};
  // From the bottom place the window starts at task 1 (15 - 14), so PgUp and Ctrl-PgUp both find
  // one task above and end on 14@19.
  run_moves(16, {
                    {UP, top, top, true},           {PGUP, top, top, true},
                    {PGDN, top, {1, 5}, false},     {CTRL_PGUP, top, top, true},
                    {CTRL_PGDN, top, {15, 5}, false},  // up to the last task
                    {DOWN, {14, 19}, bottom, false},   // the window scrolls
                    {CTRL_END, top, bottom, false},  {DOWN, bottom, bottom, true},
                    {UP, bottom, {14, 18}, false},   {PGUP, bottom, {14, 19}, false},
                    {PGDN, bottom, {15, 18}, false}, {CTRL_PGDN, bottom, bottom, true},
                    {CTRL_PGUP, bottom, {14, 19}, false},  // one task above the window
                    {UP, {1, 5}, {0, 5}, false},       // scrolls the first task back in
                    {CTRL_HOME, bottom, top, false},
                });
}

TEST(Movement, HundredTasks) {
  const Place top{0, 5}, bottom{99, 19};
  // Page moves keep the row and change the task by 15, or by fewer where the list ends: 90@12 has
  // nine tasks after it and lands on 99, while 99@19 goes back to 84. At 15@15 the window starts
  // at task 5, which limits Ctrl-PgUp to five.
  run_moves(100, {
                     {UP, top, top, true},             {PGUP, top, top, true},
                     {CTRL_PGUP, top, top, true},      {PGDN, top, {1, 5}, false},
                     {CTRL_PGDN, top, {15, 5}, false}, {CTRL_PGDN, {90, 12}, {99, 12}, false},
                     {CTRL_END, top, bottom, false},   {DOWN, bottom, bottom, true},
                     {CTRL_PGDN, bottom, bottom, true}, {PGUP, bottom, {98, 19}, false},
                     {CTRL_PGUP, bottom, {84, 19}, false}, {UP, {85, 5}, {84, 5}, false},
                     {PGDN, {99, 5}, {99, 5}, true},   {PGDN, {99, 12}, {99, 11}, false},
                     {CTRL_PGUP, {15, 15}, {10, 15}, false},  // 5 above the window, not 15
                     {CTRL_HOME, bottom, top, false},
                 });
}

TEST(Movement, CtrlEndPutsTheLastTaskOnTheRowItFitsOn) {
  // The row is 5 + tasks - 1, but at most 19: 14 tasks give 18, 15 give 19, and 100 also stop at
  // 19, with task 85 (99 - 14) on the top row.
  const struct {
    int tasks, row, first_on_row_5;
  } cases[] = {{14, 18, 0}, {15, 19, 0}, {100, 19, 85}, {1, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tasks);
    EditorRig rig(c.tasks);
    rig.press(CTRL_END);
    EXPECT_EQ(rig.editor().current_task, c.tasks - 1);
    EXPECT_EQ(rig.editor().cursor_row, c.row);
    EXPECT_EQ(rig.editor().first_visible_task(), c.first_on_row_5);
    EXPECT_EQ(window_difference(rig), "");
  }
}

TEST(Movement, PgDnSlidesOnUntilTheLastTaskReachesTheTopRow) {
  EditorRig rig(20);
  rig.place(19, 19);
  int slides = 0;
  // Each accepted press lifts the last task one row, from 19 to 5 in 14 presses; the 15th beeps
  // and ends the loop. The limit of 30 ends it if no beep ever comes.
  while (rig.beeps() == 0 && slides < 30) {
    rig.press(PGDN);
    ASSERT_EQ(window_difference(rig), "");
    ++slides;
  }
  EXPECT_EQ(slides, 15);  // 14 slides, then the refusal
  EXPECT_EQ(rig.editor().current_task, 19);
  EXPECT_EQ(rig.editor().cursor_row, 5);
}

TEST(Movement, ColumnKeysCrossFieldGapsAndStopAtTheEnds) {
  const struct {
    KeyStroke key;
    int field, column, to_field, to_column;
  } cases[] = {
      {RIGHT, 3, 62, 4, 65}, {LEFT, 4, 65, 3, 62}, {LEFT, 3, 15, 2, 12},
      {RIGHT, 7, 77, 7, 77}, {LEFT, 0, 2, 0, 2},   {RIGHT, 0, 3, 1, 5},
      {HOME, 5, 69, 0, 2},   {END, 3, 40, 7, 77},
  };
  // Right from 62 jumps the gap at 63-64, and from column 3 to 5 it skips the date's slash. At the
  // outer ends, columns 2 and 77, the cursor stays put without a beep, unlike a refused Up or
  // Down.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "field " << c.field << " column " << c.column);
    EditorRig rig(3);
    rig.place(1, 6, c.field, c.column);
    rig.press(c.key);
    EXPECT_EQ(rig.editor().current_field, c.to_field);
    EXPECT_EQ(rig.editor().cursor_column, c.to_column);
    EXPECT_EQ(rig.screen.hardware_column, c.to_column);
    EXPECT_EQ(rig.beeps(), 0);
  }
}

TEST(Movement, ColumnKeysDoNothingWhilePrioritizing) {
  EditorRig rig(3);
  rig.editor().editor_mode = PRIORITIZING;
  rig.editor().priority_column = 11;
  rig.place(1, 6, 2, 11);
  for (KeyStroke key : {LEFT, RIGHT, HOME, END, DEL, INS}) {
    rig.press(key);
    EXPECT_EQ(rig.editor().current_field, 2);
    EXPECT_EQ(rig.editor().cursor_column, 11);
  }
  EXPECT_EQ(rig.beeps(), 0);
  // Ins was among the keys tried, so this shows that it did not toggle.
  EXPECT_EQ(rig.editor().insert_mode, 1);
}

// Marking mode shows one highlighted description, on the cursor row, whatever
// the keys do to the window.
struct MarkingMoves : ::testing::Test {
  EditorRig rig{40};
  void SetUp() override {
    rig.place(10, 15);
    rig.editor().editor_mode = MARKING;
    // The marked row and task have to match the cursor set by place(), because the highlight is
    // expected on the cursor's row.
    rig.editor().marked_screen_row = 15;
    rig.editor().marked_task = 10;
    rig.redraw();
  }
  void expect_one_highlight(const char* after) {
    SCOPED_TRACE(after);
    const Settings& s = rig.v->settings;
    for (int row = 0; row < 25; ++row) {
      const std::string attributes = attribute_row(rig.screen, row, s.normal_attribute,
                                                   s.highlight_attribute);
      std::string expected(80, 'n');
      // Only the description, columns 15-62, is highlighted. All 25 rows are compared, so a
      // highlight left behind on an old row fails too.
      if (row == rig.editor().cursor_row) expected.replace(15, 48, 48, 'h');
      if (row == MESSAGE_ROW) expected.replace(13, 54, 54, 'h');
      EXPECT_EQ(attributes, expected) << "row " << row;
    }
    EXPECT_EQ(row_text(rig.screen, rig.editor().cursor_row, 15, 48),
              rig.description(rig.editor().current_task));
    EXPECT_EQ(window_difference(rig), "");
    EXPECT_TRUE(rig.screen.cursor_hidden());
  }
};

TEST_F(MarkingMoves, HighlightFollowsEveryMove) {
  const struct {
    KeyStroke key;
    int times;
    const char* name;
  } moves[] = {
      {UP, 12, "Up past the top row"},   {DOWN, 20, "Down past the bottom row"},
      {PGUP, 3, "PgUp"},                 {PGDN, 30, "PgDn to the end"},
      {PGUP, 2, "PgUp again"},           {CTRL_PGUP, 1, "Ctrl-PgUp"},
      {ENTER_KEY, 16, "Enter"},          {CTRL_HOME, 1, "Ctrl-Home"},
      {CTRL_END, 1, "Ctrl-End"},         {CTRL_PGUP, 3, "Ctrl-PgUp to the top"},
  };
  for (const auto& m : moves) {
    // The moves run on from each other. Twelve Up from task 10 on row 15 reach task 0 on row 5
    // after ten, and the last two are refused; twenty Down then take 14 to reach row 19 and scroll
    // for the other six, ending on task 20.
    for (int k = 0; k < m.times; ++k) rig.press(m.key);
    expect_one_highlight(m.name);
  }
}

TEST_F(MarkingMoves, PgUpOnTheBottomRowLeavesTheFrameAlone) {
  rig.place(14, 19);
  rig.editor().marked_screen_row = 19;
  rig.editor().marked_task = 14;
  rig.press(DOWN);  // the window now starts at task 1
  const std::string frame = row_text(rig.screen, 20);
  // Task 15 is highlighted on row 19 at this point. Bringing task 0 back moves the window's rows
  // down by one, and carrying row 19 along as well would put it on row 20, over the frame.
  rig.press(PGUP);
  EXPECT_EQ(row_text(rig.screen, 20), frame);
  expect_one_highlight("PgUp");
}

}  // namespace
}  // namespace velmo::testing
