// SORT: the byte comparison, the sort by each column, and the field selection on
// the first list line.
#include "commands/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/key_loop.h"
#include "list_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(CompareSortKeys, ByteOrderWithTheSubstitutedByte) {
  const struct {
    const char* a;
    const char* b;
    std::uint8_t from, to;
    int sign;
  } cases[] = {
      {"A1*", "A1 ", ' ', 0xFF, -1},  // a blank counts as FFh
      {"A1 ", "A  ", ' ', 0xFF, -1},
      {"A  ", "A1*", ' ', 0xFF, +1},
      {"A1 ", "A1 ", ' ', 0xFF, 0},
      {"A1 ", "A1 ", 0, 0, 0},
      {"A1 ", "A1*", 0, 0, -1},       // without the substitution a blank is lowest
      {"B2a", "b2a", 0, 0, -1},       // 42h before 62h: case is not folded here
      {"12/31", "01/02", 0, 0, +1},   // text order, no year
      {"00:90", "01:05", 0, 0, -1},
      {"ab", "abc", 0, 0, -1},        // a prefix sorts first
      {"abc", "ab", 0, 0, +1},
      {"", "", 0, 0, 0},
      {"\x82", "z", 0, 0, +1},        // bytes compare unsigned
      {"z", "\xFF", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
    EXPECT_EQ(sign(compare_sort_keys(c.a, c.b, c.from, c.to)), c.sign);
  }
}

// ---------------------------------------------------------------- sort_task_order

struct SortCase {
  const char* name;
  int field;
  std::vector<std::string> keys;  // the column's text of the tasks, by display position
  std::vector<int> order;         // the positions they come from, after the sort
};

int column_offset(int field) { return field_offset[field]; }

// Five tasks from fill_tasks, already ascending in every column, so that a sort
// by the wrong column leaves them as they are.
TEST(SortTaskOrder, SortsByTheChosenColumnOnly) {
  const SortCase cases[] = {
      {"entered date", 0, {"12/31", "01/02", "06/15", "01/01"}, {3, 1, 2, 0}},
      {"priority, blank last", 2, {"A  ", "A1 ", "B1a", "A1*", "   "}, {3, 1, 0, 2, 4}},
      {"priority, capital first", 2, {"b2 ", "B2 ", "a9z"}, {1, 2, 0}},
      {"description, folded", 3,
       {"walk the dog", "Buy milk", "\x82" "clair", "apple", "Zebra", "{brace"},
       {3, 1, 0, 4, 5, 2}},
      {"time", 4, {"10:00", "01:45", "00:90", "01:05"}, {2, 3, 1, 0}},
      {"due date", 6, {"12/31", "01/02", "11/30"}, {1, 2, 0}},
      {"one task", 3, {"only"}, {0}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.keys.size());
    ListRig rig(count);
    EditorState& e = rig.editor();
    for (int k = 0; k < count; ++k)
      rig.set_text(k, column_offset(c.field),
                   c.field == 3 ? padded_text(c.keys[k]) : c.keys[k]);
    if (count > 1) rig.place_cursor(count - 1, 5 + count - 1, 4, 66);
    const auto before = e.task_order;
    e.list_modified = 0;

    sort_task_order(rig.popup, c.field);

    for (int k = 0; k < count; ++k) EXPECT_EQ(e.task_order[k], before[c.order[k]]) << k;
    EXPECT_TRUE(std::equal(e.task_order.begin() + count, e.task_order.end(),
                           before.begin() + count));
    EXPECT_EQ(e.current_task, 0);
    EXPECT_EQ(e.cursor_row, 5);
    EXPECT_EQ(e.current_field, count > 1 ? 4 : 3);  // field and column stay
    EXPECT_EQ(e.cursor_column, count > 1 ? 66 : 15);
    EXPECT_EQ(e.redraw_flags, redraw_list);
    EXPECT_EQ(e.list_modified, 0);
  }
}

// Equal keys keep the order they had, also when it is not the order of the rows.
TEST(SortTaskOrder, IsStable) {
  const SortCase cases[] = {
      {"same priority", 2, {"B1 ", "A1 ", "B1 ", "A1 ", "B1 "}, {1, 3, 0, 2, 4}},
      {"descriptions equal but for case", 3,
       {"buy milk", "Call Bob", "BUY MILK", "call bob", "Buy Milk"}, {0, 2, 4, 1, 3}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.keys.size());
    ListRig rig(count);
    EditorState& e = rig.editor();
    std::reverse(e.task_order.begin(), e.task_order.begin() + count);
    for (int k = 0; k < count; ++k)
      rig.set_text(k, column_offset(c.field),
                   c.field == 3 ? padded_text(c.keys[k]) : c.keys[k]);
    const auto before = e.task_order;
    sort_task_order(rig.popup, c.field);
    for (int k = 0; k < count; ++k) EXPECT_EQ(e.task_order[k], before[c.order[k]]) << k;
  }
}

// A full list in reverse order, with held tasks behind it that must not move.
TEST(SortTaskOrder, AFullTableMovesOnlyTheListEntries) {
  ListRig rig(96);
  EditorState& e = rig.editor();
  e.held_start = 96;
  std::reverse(e.task_order.begin(), e.task_order.begin() + 96);  // due 12/95 down to 12/00
  std::reverse(e.task_order.begin() + 96, e.task_order.end());
  const auto before = e.task_order;
  sort_task_order(rig.popup, 6);
  for (int k = 0; k < 96; ++k) EXPECT_EQ(e.task_order[k], k) << k;
  for (int k = 96; k < TABLE_ROWS; ++k) EXPECT_EQ(e.task_order[k], before[k]) << k;
}

// A record loaded from a file keeps its bytes as they were; a column whose
// terminator is missing is still compared as that column alone. Equal texts with
// different bytes where the terminators belong must stay in their order.
TEST(SortTaskOrder, AColumnWithoutItsTerminatorEndsAtTheColumn) {
  for (int field : {0, 6}) {  // the first column, and the last one at the record's end
    SCOPED_TRACE(field);
    ListRig rig(2);
    EditorState& e = rig.editor();
    const int terminator = field_offset[field] + 5;
    for (int k = 0; k < 2; ++k) rig.set_text(k, field_offset[field], "01/05");
    e.task_at(0).bytes[terminator] = 'Z';
    e.task_at(1).bytes[terminator] = 'A';
    const auto before = e.task_order;
    sort_task_order(rig.popup, field);
    EXPECT_EQ(e.task_order, before);
  }
}

// ---------------------------------------------------------------- the selection

// Columns of a field's key text on the first list line.
struct KeyColumns {
  int first, length;
};
KeyColumns key_columns(int field) {
  switch (field) {
    case 0: return {2, 5};
    case 2: return {10, 3};
    case 3: return {15, 48};
    case 4: return {65, 5};
    default: return {73, 5};
  }
}

// Row 5 with only the selected field's key text highlighted.
std::string row5_with_selection(int field) {
  std::string attributes(80, 'n');
  if (field >= 0) {
    const KeyColumns columns = key_columns(field);
    attributes.replace(columns.first, columns.length, columns.length, 'h');
  }
  return attributes;
}

constexpr KeyStroke SHIFT_TAB{0x00, 0x0F};
constexpr KeyStroke RIGHT{0x00, 0x4D};
constexpr KeyStroke LEFT{0x00, 0x4B};
constexpr KeyStroke CTRL_O{0x0F, 0x18};

// Eight tasks with the cursor on the fifth, on row 7: the selection stands on
// the third task, the one on the first list line.
struct SortSelection : ::testing::Test {
  ListRig rig{8};
  Screen before;
  void SetUp() override {
    rig.place_cursor(4, 7, 3, 20);
    before = rig.screen;
  }
  EditorState& e() { return rig.editor(); }
  void press(std::initializer_list<KeyStroke> keys) {
    for (const KeyStroke& key : keys) rig.keys.script.push(key);
    run_key_handler(rig.popup, sort_command);
  }
  std::string row5_attributes(const Screen& screen) const {
    return attribute_row(screen, 5, rig.v->settings.normal_attribute,
                         rig.v->settings.highlight_attribute);
  }
};

TEST_F(SortSelection, CyclesForwardAndBackOnTheFirstListLine) {
  const struct {
    KeyStroke key;
    int selected_before;  // the field highlighted while this key was waited for
  } steps[] = {
      {ascii_key('\t'), 2}, {ascii_key(' '), 3}, {ascii_key('M'), 4}, {RIGHT, 6},
      {ascii_key('\t'), 0},  // round to the entered date
      {SHIFT_TAB, 2},        {LEFT, 0},          {ascii_key('K'), 6}, {CTRL_O, 4},
      {SHIFT_TAB, 3},        {ESC_KEY, 2},
  };
  for (const auto& step : steps) rig.keys.script.push(step.key);
  run_key_handler(rig.popup, sort_command);

  ASSERT_EQ(rig.keys.seen.size(), std::size(steps));
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(k);
    const Screen& shown = rig.keys.seen[k];
    EXPECT_EQ(row5_attributes(shown), row5_with_selection(steps[k].selected_before));
    EXPECT_EQ(row_text(shown, 5), row_text(before, 5));
    for (int row = 6; row <= 19; ++row)  // not on the cursor's row 7 either
      EXPECT_EQ(attribute_row(shown, row, 0x07, 0x70), std::string(80, 'n')) << row;
    EXPECT_TRUE(shown.cursor_hidden());
    EXPECT_EQ(row_text(shown, MESSAGE_ROW, 13, 54),
              " SORT: Tab to field, then press <ENTER> to sort       ");
  }
  EXPECT_EQ(rig.screen.pending_beeps, 0);
}

TEST_F(SortSelection, EscLeavesTheListAndTheScreenAsTheyWere) {
  const auto order = e().task_order;
  press({ascii_key('\t'), RIGHT, ESC_KEY});
  EXPECT_EQ(e().task_order, order);
  EXPECT_EQ(e().current_task, 4);
  EXPECT_EQ(e().cursor_row, 7);
  EXPECT_EQ(e().current_field, 3);
  EXPECT_EQ(e().cursor_column, 20);
  EXPECT_EQ(e().redraw_flags, redraw_status);  // the list is not redrawn
  EXPECT_EQ(rig.screen.cells, before.cells) << screen_picture(rig.screen);
  EXPECT_EQ(rig.screen.hardware_row, 7);
  EXPECT_EQ(rig.screen.hardware_column, 20);
  EXPECT_FALSE(rig.popup.ended);
}

TEST_F(SortSelection, OtherKeysBeepAndKeepTheSelection) {
  press({
      ascii_key('a'),
      extended_key(0x3B),     // F1
      extended_key(0x48),     // Up
      extended_key(0x50),     // Down
      extended_key(0x1E),     // Alt-A, not the pop-up key
      ascii_key('\x14'),      // Ctrl-T: an ASCII code equal to the pop-up key's scan code
      ascii_key('\n'),        // Ctrl-Enter
      ESC_KEY,
  });
  ASSERT_EQ(rig.keys.seen.size(), 8u);
  for (std::size_t k = 0; k < rig.keys.seen.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rig.keys.seen[k].pending_beeps, static_cast<int>(k));
    EXPECT_EQ(row5_attributes(rig.keys.seen[k]), row5_with_selection(2));
  }
  EXPECT_TRUE(rig.kernel.calls.empty());
  EXPECT_FALSE(rig.popup.ended);
  EXPECT_EQ(rig.screen.cells, before.cells);
}

TEST_F(SortSelection, EnterSortsByTheSelectedFieldAndShowsTheFirstTask) {
  const char* const times[8] = {"03:00", "07:00", "01:00", "05:00",
                                "02:00", "08:00", "06:00", "04:00"};
  for (int k = 0; k < 8; ++k) rig.set_text(k, TIME_OFFSET, times[k]);
  rig.redraw();
  e().list_modified = 0;
  press({ascii_key('\t'), ascii_key('\t'), ENTER_KEY});  // priority, description, time

  std::vector<std::string> sorted;
  for (int k = 0; k < 8; ++k) sorted.push_back(e().task_at(k).text(TIME_OFFSET));
  EXPECT_EQ(sorted, (std::vector<std::string>{"01:00", "02:00", "03:00", "04:00", "05:00",
                                              "06:00", "07:00", "08:00"}));
  EXPECT_EQ(e().current_task, 0);
  EXPECT_EQ(e().cursor_row, 5);
  EXPECT_EQ(e().current_field, 3);
  EXPECT_EQ(e().cursor_column, 20);
  EXPECT_EQ(e().list_modified, 0);  // sorting is not a change to save
  for (int row = 5; row < 13; ++row)
    EXPECT_EQ(row_text(rig.screen, row, 65, 5), sorted[row - 5]) << row;
  EXPECT_EQ(row5_attributes(rig.screen), row5_with_selection(-1));
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW), row_text(before, MESSAGE_ROW));
  EXPECT_EQ(rig.screen.hardware_row, 5);
  EXPECT_EQ(rig.screen.hardware_column, 20);
}

TEST_F(SortSelection, ThePopupKeyEndsThePopupWithNothingOfTheSelectionLeft) {
  const auto order = e().task_order;
  install_error_handler(rig.popup);  // as the pop-up's start does
  press({ascii_key('\t'), extended_key(0x14)});  // Alt-T
  EXPECT_TRUE(rig.popup.ended);
  EXPECT_FALSE(error_handler_installed(rig.popup.errors));
  EXPECT_EQ(rig.kernel.calls, (std::vector<std::string>{"resume_with_hotkey"}));
  EXPECT_EQ(e().last_key, 0x14);
  EXPECT_EQ(e().task_order, order);
  EXPECT_EQ(rig.screen.cells, rig.interrupted.cells);

  // The next pop-up shows the list without the highlight and with the status text.
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  const Screen& next = rig.keys.seen.back();
  EXPECT_EQ(row5_attributes(next), row5_with_selection(-1));
  EXPECT_EQ(row_text(next, MESSAGE_ROW), row_text(before, MESSAGE_ROW));
  for (int row = 2; row <= 19; ++row) EXPECT_EQ(row_text(next, row), row_text(before, row));
}

}  // namespace
}  // namespace velmo::testing
