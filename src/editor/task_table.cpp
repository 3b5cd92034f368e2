/*
 * Fills new task records and keeps task_order, through which a display position finds its table
 * row. Records stay in their rows; insertion shifts order entries only. Dates come from the
 * editor's current date, which must be read before these functions run.
 */
#include "editor/task_table.h"

#include <cstring>

#include "console/strings.h"
#include "editor/date_format.h"

namespace velmo {

namespace {
constexpr char DEFAULT_DESCRIPTION[] = "Update Things-To-Do List";
}  // namespace

void set_default_task(const EditorState& e, TaskRecord& record) {
  // The blank fill of the description writes no terminator; this zero fill comes first to leave
  // one behind it.
  record.bytes.fill('\0');
  format_date(DATE_MONTH_DAY, record.text(ENTERED_DATE_OFFSET), e.current_year, e.current_month,
              e.current_day);
  str_copy(record.text(PRIORITY_OFFSET), "A1*");
  char* description = record.text(DESCRIPTION_OFFSET);
  std::memset(description, ' ', DESCRIPTION_LENGTH);
  std::memcpy(description, DEFAULT_DESCRIPTION, sizeof DEFAULT_DESCRIPTION - 1);
  str_copy(record.text(TIME_OFFSET), "00:15");
  str_copy(record.text(DUE_DATE_OFFSET), record.text(ENTERED_DATE_OFFSET));
}

TaskRecord& insert_new_task(EditorState& e, int position) {
  const std::int16_t row = e.task_order[e.task_count];
  ++e.task_count;
  // Shifts upward from the end, overwriting the slot already saved in row. With 5 tasks and
  // position 4, entry 4 moves to 5 and the free row lands at 4, so task_order stays a permutation.
  for (int at = e.task_count - 1; at > position; --at) e.task_order[at] = e.task_order[at - 1];
  e.task_order[position] = row;
  TaskRecord& record = e.task_table[row];
  record.bytes.fill('\0');
  format_date(DATE_MONTH_DAY, record.text(ENTERED_DATE_OFFSET), e.current_year, e.current_month,
              e.current_day);
  std::memset(record.text(PRIORITY_OFFSET), ' ', 3);
  std::memset(record.text(DESCRIPTION_OFFSET), ' ', DESCRIPTION_LENGTH);
  str_copy(record.text(TIME_OFFSET), "00:00");
  str_copy(record.text(DUE_DATE_OFFSET), record.text(ENTERED_DATE_OFFSET));
  return record;
}

void reset_list(EditorState& e) {
  e.task_count = 1;
  for (int i = 0; i < e.table_size; ++i) e.task_order[i] = static_cast<std::int16_t>(i);
  // Equal to table_size, this means nothing is held; table_size must already be set.
  e.held_start = e.table_size;
  e.cursor_row = LIST_TOP_ROW;
  e.current_task = 0;
  e.current_field = DESCRIPTION_FIELD;
  e.cursor_column = field_first_column[DESCRIPTION_FIELD];
  set_default_task(e, e.task_table[0]);
  e.redraw_flags |= redraw_list;
}

void set_up_first_use(EditorState& e) {
  set_default_task(e, e.task_table[0]);
  e.held_start = TABLE_ROWS;
  e.table_size = TABLE_ROWS;
  for (int i = 0; i < TABLE_ROWS; ++i) e.task_order[i] = static_cast<std::int16_t>(i);
}

}  // namespace velmo
