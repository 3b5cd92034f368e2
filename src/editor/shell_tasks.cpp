#include "editor/shell_tasks.h"

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

constexpr int LINE_FIRST_COLUMN = 2;  // the entered date's first column
constexpr int TEXT_STARTS[] = {0, 2, 3, 4, 6};  // the fields that begin a record text

bool holds_control(std::string_view text) {
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) return true;
  }
  return false;
}

bool all_blank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

// The task under the cursor is kept there: the row it stands on moves down with
// it while there is room below, else the window slides by one task.
void keep_cursor_task(EditorState& e, int inserted_at) {
  if (e.current_task < inserted_at) return;
  ++e.current_task;
  if (e.cursor_row < LIST_BOTTOM_ROW) ++e.cursor_row;
}

}  // namespace

bool list_ready_for_shell(VelmoState& v, Clock& clock) {
  EditorState& e = v.editor;
  if (e.list_file_state == LOAD_AT_FIRST_POPUP) return false;
  get_date(clock, e.current_year, e.current_month, e.current_day);
  if (e.table_size == 0) {
    set_up_first_use(e);
    list_file_bytes(e, v.list_on_file);
  }
  return true;
}

ShellAddResult add_task_from_shell(VelmoState& v, Clock& clock, std::string_view cp437_text) {
  EditorState& e = v.editor;
  if (holds_control(cp437_text)) return ShellAddResult::CONTROL_IN_TEXT;
  if (all_blank(cp437_text)) return ShellAddResult::EMPTY_TEXT;
  if (!list_ready_for_shell(v, clock)) return ShellAddResult::NOT_LOADED_YET;
  if (e.task_count == e.held_start) return ShellAddResult::LIST_FULL;

  const int position = e.task_count - 1;
  TaskRecord& record = insert_new_task(e, position);
  std::memcpy(record.text(DESCRIPTION_OFFSET), cp437_text.data(),
              std::min<std::size_t>(cp437_text.size(), DESCRIPTION_LENGTH));
  keep_cursor_task(e, position);
  e.list_modified = 1;
  e.redraw_flags |= redraw_list | redraw_status;
  return ShellAddResult::ADDED;
}

void task_line(const TaskRecord& record, char (&line)[TASK_LINE_SIZE]) {
  std::memset(line, ' ', TASK_LINE_SIZE - 1);
  for (int field : TEXT_STARTS) {
    const int offset = field_offset[field];
    // As on the screen, a text without its zero runs on into the next field.
    for (int k = offset, at = field_first_column[field] - LINE_FIRST_COLUMN;
         k < RECORD_SIZE && record.bytes[k] != '\0' && at < TASK_LINE_SIZE - 1; ++k, ++at)
      line[at] = record.bytes[k];
  }
  int end = TASK_LINE_SIZE - 1;
  while (end > 0 && line[end - 1] == ' ') --end;
  line[end] = '\0';
}

}  // namespace velmo
