/*
 * Pins the exact bytes of the default task and the state that set_up_first_use and reset_list
 * leave in an EditorState. The date is set first in each test, since the default task is stamped
 * with it. Records are compared as whole byte strings, so terminators and padding count as much as
 * the visible text.
 */
#include "editor/task_table.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

std::string record_bytes(const TaskRecord& record) {
  return std::string(record.bytes.begin(), record.bytes.end());
}

// Every byte of the default task, terminators included.
std::string default_task_bytes(const char* month_day) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded zeros, which a plain literal would end at. The sum is 5 + 5 +
  // 24 + 24 + 1 + 6 + 5 + 1 = 71 bytes.
  return month_day + "\0A1*\0"s + "Update Things-To-Do List" + std::string(24, ' ') + "\0"s +
         "00:15\0"s + month_day + "\0"s;
}

TEST(DefaultTask, IsDatedWithThePopupsDate) {
  EditorState e;
  e.current_year = 1986, e.current_month = 5, e.current_day = 4;
  TaskRecord record;
  // Filler that is in no default task, so a byte left unwritten shows in the comparison.
  record.bytes.fill('#');
  set_default_task(e, record);
  EXPECT_EQ(record_bytes(record), default_task_bytes("05/04"));
  EXPECT_EQ(record_bytes(record).size(), 71u);
}

TEST(FirstUse, SetsUpTheWholeTable) {
  EditorState e;
  e.current_year = 1986, e.current_month = 12, e.current_day = 21;
  set_up_first_use(e);
  EXPECT_EQ(e.table_size, 100);
  EXPECT_EQ(e.held_start, 100);
  EXPECT_EQ(e.task_count, 1);
  for (int i = 0; i < TABLE_ROWS; ++i) EXPECT_EQ(e.task_order[i], i);
  EXPECT_EQ(record_bytes(e.task_table[0]), default_task_bytes("12/21"));
  EXPECT_EQ(e.redraw_flags, redraw_list | redraw_status);
  EXPECT_EQ(e.cursor_row, 5);
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(e.current_field, 3);
}

TEST(ResetList, GivesOneDefaultTaskAndDropsTheHeld) {
  EditorState e;
  e.current_year = 1987, e.current_month = 1, e.current_day = 9;
  set_up_first_use(e);
  // A used list: rows shuffled, three held, the cursor further down.
  std::swap(e.task_order[0], e.task_order[42]);
  // Position 98 lies in the held range 97 to 99, so the shuffle reaches a held row too.
  std::swap(e.task_order[98], e.task_order[3]);
  e.task_count = 20;
  e.held_start = 97;
  e.current_task = 12;
  e.cursor_row = 9;
  e.cursor_column = 73;
  e.current_field = 6;
  e.list_modified = 1;
  e.redraw_flags = redraw_status;
  e.task_table[0].bytes.fill('z');

  reset_list(e);
  EXPECT_EQ(e.task_count, 1);
  EXPECT_EQ(e.held_start, 100);
  for (int i = 0; i < TABLE_ROWS; ++i) EXPECT_EQ(e.task_order[i], i);
  EXPECT_EQ(e.current_task, 0);
  EXPECT_EQ(e.cursor_row, 5);
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(e.current_field, 3);
  EXPECT_EQ(record_bytes(e.task_table[0]), default_task_bytes("01/09"));
  EXPECT_EQ(e.redraw_flags, redraw_list | redraw_status);
  // The reset leaves the modified mark as it was.
  EXPECT_EQ(e.list_modified, 1);
}

}  // namespace
}  // namespace velmo
