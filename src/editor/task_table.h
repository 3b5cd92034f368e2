// The task table, the display order and the editor state that lives between pop-ups.
#pragma once

#include <array>
#include <cstdint>

namespace velmo {

inline constexpr int TABLE_ROWS = 100;
inline constexpr int RECORD_SIZE = 71;
inline constexpr int LIST_TOP_ROW = 5;
inline constexpr int LIST_BOTTOM_ROW = 19;
inline constexpr int MESSAGE_ROW = 21;

// Five zero-terminated fixed-length texts, byte for byte as in the list files.
struct TaskRecord {
  std::array<char, RECORD_SIZE> bytes{};
  char* text(int offset) { return bytes.data() + offset; }
  const char* text(int offset) const { return bytes.data() + offset; }
};

inline constexpr int ENTERED_DATE_OFFSET = 0;
inline constexpr int PRIORITY_OFFSET = 6;
inline constexpr int DESCRIPTION_OFFSET = 10;
inline constexpr int DESCRIPTION_LENGTH = 48;
inline constexpr int TIME_OFFSET = 59;
inline constexpr int DUE_DATE_OFFSET = 65;

// TaskField 0-7 in screen order: entered month, entered day, priority, description,
// hours, minutes, due month, due day.
inline constexpr std::array<int, 8> field_first_column{2, 5, 10, 15, 65, 68, 73, 76};
inline constexpr std::array<int, 8> field_last_column{3, 6, 12, 62, 66, 69, 74, 77};
inline constexpr std::array<int, 8> field_offset{0, 3, 6, 10, 59, 62, 65, 68};

enum EditorMode : int { EDITING = 0, PRIORITIZING = 1, MARKING = 3 };

inline constexpr int redraw_list = 1;
inline constexpr int redraw_status = 2;

struct EditorState {
  std::array<TaskRecord, TABLE_ROWS> task_table{};
  std::array<std::int16_t, TABLE_ROWS> task_order{};

  int table_size = 0;
  int task_count = 1;
  int held_start = 0;
  int current_task = 0;
  int cursor_row = LIST_TOP_ROW;
  int cursor_column = 15;
  int current_field = 3;
  int cursor_direction = 0;
  int editor_mode = EDITING;
  int priority_column = 2;
  int insert_mode = 1;
  int list_modified = 0;
  int redraw_flags = redraw_list | redraw_status;
  int marked_screen_row = 0;
  int marked_task = 0;
  int list_file_state = 0;
  std::uint8_t last_key = 0;
  int current_year = 0;
  int current_month = 0;
  int current_day = 0;

  TaskRecord& task_at(int position) { return task_table[task_order[position]]; }
  const TaskRecord& task_at(int position) const { return task_table[task_order[position]]; }
  TaskRecord& current_record() { return task_at(current_task); }
  int first_visible_task() const { return current_task - (cursor_row - LIST_TOP_ROW); }
};

// Writes the default task, dated with the date read at the start of the pop-up.
void set_default_task(const EditorState& e, TaskRecord& record);
// A fresh list of one default task over the whole table, nothing held; the
// modified flag is left as it is.
void reset_list(EditorState& e);
// The very first pop-up's set-up: the default task, an empty hold and the order 0-99.
void set_up_first_use(EditorState& e);

}  // namespace velmo
