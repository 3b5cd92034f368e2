// The task table, the display order and the editor state that lives between pop-ups.
#pragma once

#include <array>
#include <cstdint>

#include "io/task_record.h"

namespace velmo {

inline constexpr int TABLE_ROWS = 100;
inline constexpr int LIST_TOP_ROW = 5;
inline constexpr int LIST_BOTTOM_ROW = 19;
inline constexpr int MESSAGE_ROW = 21;

// The columns of each field (TaskField's numbers) on a list row.
inline constexpr std::array<int, TASK_FIELDS> field_first_column{2, 5, 10, 15, 65, 68, 73, 76};
inline constexpr std::array<int, TASK_FIELDS> field_last_column{3, 6, 12, 62, 66, 69, 74, 77};

// What the keys do: edit the fields, set priorities (F4) or mark tasks done (F5).
// 2 is not used.
enum EditorMode : int { EDITING = 0, PRIORITIZING = 1, MARKING = 3 };

// Whether a character typed into the description pushes the rest right or
// replaces the one under the cursor; the other fields always overwrite.
enum InsertMode : int { OVERWRITING = 0, INSERTING = 1 };

// How the cursor last moved, for refresh_step to carry it across a field gap.
enum CursorDirection : int { MOVED_LEFT = -1, NOT_MOVED = 0, MOVED_RIGHT = +1 };

// Where the list stands with the list file (SAVE asks for a name unless the
// list came from one).
enum ListFileState : int {
  LIST_NOT_FILED = 0,       // neither loaded nor saved, or the last GET or SAVE failed
  LIST_LOADED = 1,          // last loaded from or saved to the list file
  LOAD_AT_FIRST_POPUP = 2,  // F= named a file for the first pop-up to load
};

// redraw_flags bits.
inline constexpr int redraw_list = 1;    // redraw every task row
inline constexpr int redraw_status = 2;  // rebuild the status text

// The editor's state words; they last from pop-up to pop-up.
struct EditorState {
  int table_size = 0;    // task_order entries in use: 0 until the first pop-up, then 100
  int task_count = 1;    // tasks on the list, never fewer than 1
  int held_start = 0;    // first position of the held (standing) tasks; 100 when none
  int current_task = 0;  // display position of the task under the cursor
  int cursor_row = LIST_TOP_ROW;  // screen row of the cursor, LIST_TOP_ROW to LIST_BOTTOM_ROW
  int cursor_column = 15;         // screen column of the cursor; 0 while marking
  int current_field = DESCRIPTION_FIELD;  // the field (a TaskField's number) holding the cursor
  CursorDirection cursor_direction = NOT_MOVED;  // set by moves and typing, cleared by refresh_step
  EditorMode editor_mode = EDITING;
  int priority_column = 2;  // while prioritizing, the column (10-12) the cursor is held at
  InsertMode insert_mode = INSERTING;  // the description's; sets the cursor shape
  int list_modified = 0;  // nonzero once the list changed since it was loaded, saved or let go
  int redraw_flags = redraw_list | redraw_status;  // what refresh_step redraws; cleared per key
  int marked_screen_row = 0;  // while marking: the screen row of the highlighted task
  int marked_task = 0;        // and its display position
  ListFileState list_file_state = LIST_NOT_FILED;
  std::uint8_t last_key = 0;  // the last key read: its ASCII code, or its scan code if it has none
  int current_year = 0;       // the date read at the start of each pop-up (1986, 1-12, 1-31)
  int current_month = 0;
  int current_day = 0;

  // The tables come after the words, which so lie at short offsets in the
  // 16-bit build's instructions.
  std::array<TaskRecord, TABLE_ROWS> task_table{};  // rows never move, only task_order does
  // Display position to table row: the list (0 to task_count - 1), then the free
  // rows, then the held tasks (held_start to 99). Always a permutation of 0-99.
  std::array<std::int16_t, TABLE_ROWS> task_order{};

  TaskRecord& task_at(int position) { return task_table[task_order[position]]; }
  const TaskRecord& task_at(int position) const { return task_table[task_order[position]]; }
  TaskRecord& current_record() { return task_at(current_task); }
  const TaskRecord& current_record() const { return task_at(current_task); }
  int first_visible_task() const { return current_task - (cursor_row - LIST_TOP_ROW); }
};

// Writes the default task, dated with the date read at the start of the pop-up.
void set_default_task(const EditorState& e, TaskRecord& record);
// A fresh list of one default task over the whole table, nothing held; the
// modified flag is left as it is.
void reset_list(EditorState& e);
// Takes the first free row into the list at a display position, the tasks
// from there on one position down, and fills it as a new task: entered and due
// today, no priority, a blank description, no time. There must be a free row
// (task_count below held_start). Answers the new task's record.
TaskRecord& insert_new_task(EditorState& e, int position);
// The very first pop-up's set-up: the default task, an empty hold and the order 0-99.
void set_up_first_use(EditorState& e);

}  // namespace velmo
