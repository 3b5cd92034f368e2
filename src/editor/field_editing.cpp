#include "editor/field_editing.h"

#include <array>
#include <cstring>

#include "console/drawing.h"
#include "console/strings.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "editor/movement.h"
#include "editor/popup.h"
#include "editor/prioritizing.h"

namespace velmo {

namespace {

constexpr int DESCRIPTION_COLUMN = field_first_column[DESCRIPTION_FIELD];
constexpr int LAST_DESCRIPTION_INDEX = DESCRIPTION_LENGTH - 1;
constexpr std::uint8_t FIRST_TYPED = 0x20;
constexpr std::uint8_t LAST_STORED = 0x7D;  // '}'
constexpr std::uint8_t TILDE = 0x7E;

bool editing(const EditorState& e) { return e.editor_mode == EDITING; }

char* description(EditorState& e) { return e.current_record().text(DESCRIPTION_OFFSET); }

void write_at_cursor(Screen& screen, const EditorState& e, std::uint8_t character) {
  move_cursor(screen, e.cursor_row, e.cursor_column);
  put_char(screen, character);
}

void step_right(EditorState& e) {
  ++e.cursor_column;
  e.cursor_direction = MOVED_RIGHT;
}

// Only what follows a changed character moves on screen: the rest of the
// description, drawn under an underline cursor so that it does not flicker tall.
void redraw_description_from(Screen& screen, const VelmoState& v, int index) {
  const EditorState& e = v.editor;
  set_cursor_shape(screen, 0);
  put_record_text(screen, e.current_record(), DESCRIPTION_OFFSET + index, e.cursor_row,
                  DESCRIPTION_COLUMN + index, v.settings.normal_attribute);
  move_cursor(screen, e.cursor_row, e.cursor_column);
  set_cursor_shape(screen, e.insert_mode);
}

void type_into_description(Popup& p, std::uint8_t character) {
  EditorState& e = p.v.editor;
  char* text = description(e);
  const int index = e.cursor_column - DESCRIPTION_COLUMN;
  if (e.insert_mode == INSERTING) {
    std::memmove(text + index + 1, text + index, LAST_DESCRIPTION_INDEX - index);
    redraw_description_from(p.screen, p.v, index);
  }
  text[index] = static_cast<char>(character);
  write_at_cursor(p.screen, e, character);
  step_right(e);
}

// Dates and times take digits; a blank steps over the digit that is there.
void type_into_digits(Popup& p, std::uint8_t character) {
  EditorState& e = p.v.editor;
  char* at = e.current_record().text(field_offset[e.current_field] + e.cursor_column -
                                     field_first_column[e.current_field]);
  if (character == ' ') character = static_cast<std::uint8_t>(*at);
  if (character < '0' || character > '9') {
    refuse_key(p);
    return;
  }
  *at = static_cast<char>(character);
  write_at_cursor(p.screen, e, character);
  step_right(e);
}

using FieldTyper = void (*)(Popup&, std::uint8_t);

// By TaskField: entered month and day, priority, description, hours, minutes,
// due month and day.
constexpr std::array<FieldTyper, 8> field_typers{
    type_into_digits,      type_into_digits, type_priority_character, type_into_description,
    type_into_digits,      type_into_digits, type_into_digits,        type_into_digits,
};

bool is_standing(const TaskRecord& record) {
  const char* priority = record.text(PRIORITY_OFFSET);
  return priority[0] == '*' || priority[1] == '*' || priority[2] == '*';
}

// The task's row leaves the list: a standing task goes to the top of the held
// range, any other becomes a free row.
void take_off_list(EditorState& e, std::int16_t row) {
  if (is_standing(e.task_table[row])) {
    --e.held_start;
    e.task_order[e.task_count] = e.task_order[e.held_start];
    e.task_order[e.held_start] = row;
  } else {
    e.task_order[e.task_count] = row;
  }
}

}  // namespace

void typed_character(Popup& p) {
  EditorState& e = p.v.editor;
  const std::uint8_t character = e.last_key;
  if (character < FIRST_TYPED || character > TILDE) {
    refuse_key(p);
    return;
  }
  // The tilde is never stored, yet a user who typed it meant to change
  // something: leaving must still offer to save.
  e.list_modified = 1;
  if (character > LAST_STORED) {
    refuse_key(p);
    return;
  }
  if (e.editor_mode == MARKING) {
    p.hooks.marking_key(p);
    return;
  }
  field_typers[e.current_field](p, character);
}

void next_field(Popup& p) {
  EditorState& e = p.v.editor;
  if (!editing(e) || e.current_field == LAST_FIELD) {
    refuse_key(p);
    return;
  }
  ++e.current_field;
  e.cursor_column = field_first_column[e.current_field];
}

void previous_field(Popup& p) {
  EditorState& e = p.v.editor;
  if (!editing(e) || e.current_field == FIRST_FIELD) {
    refuse_key(p);
    return;
  }
  --e.current_field;
  e.cursor_column = field_first_column[e.current_field];
}

void next_task_line(Popup& p) {
  EditorState& e = p.v.editor;
  if (editing(e)) {
    e.current_field = DESCRIPTION_FIELD;
    e.cursor_column = DESCRIPTION_COLUMN;
  }
  cursor_down(p);
}

void delete_left(Popup& p) {
  EditorState& e = p.v.editor;
  if (!editing(e)) {
    refuse_key(p);
    return;
  }
  e.cursor_direction = MOVED_LEFT;
  --e.cursor_column;
  if (e.current_field != DESCRIPTION_FIELD) return;
  move_cursor(p.screen, e.cursor_row, e.cursor_column);
  delete_character(p);
}

void delete_character(Popup& p) {
  EditorState& e = p.v.editor;
  if (!in_description_columns(e.cursor_column)) return;
  e.list_modified = 1;
  const int index = e.cursor_column - DESCRIPTION_COLUMN;
  if (index > LAST_DESCRIPTION_INDEX) return;  // past the text: nothing to close up
  char* text = description(e);
  std::memmove(text + index, text + index + 1, LAST_DESCRIPTION_INDEX - index);
  text[LAST_DESCRIPTION_INDEX] = ' ';
  redraw_description_from(p.screen, p.v, index);
}

void switch_insert_mode(Popup& p) {
  EditorState& e = p.v.editor;
  if (!in_description_columns(e.cursor_column)) return;
  e.insert_mode = e.insert_mode == INSERTING ? OVERWRITING : INSERTING;
  set_cursor_shape(p.screen, e.insert_mode);
}

void start_new_task(Popup& p) {
  EditorState& e = p.v.editor;
  if (!editing(e)) {
    refuse_key(p);
    return;
  }
  e.list_modified = 1;
  if (e.task_count == e.held_start) {  // no free row left
    refuse_key(p);
    e.redraw_flags |= redraw_status;
    return;
  }
  if (e.cursor_row < LIST_BOTTOM_ROW) scroll_list_window(p.screen, p.v, SCROLL_DOWN, e.cursor_row);
  insert_new_task(e, e.current_task);
  e.current_field = DESCRIPTION_FIELD;
  e.cursor_column = DESCRIPTION_COLUMN;
  draw_task_row(p.screen, p.v, e.current_record(), e.cursor_row);
  e.redraw_flags |= redraw_status;
}

void delete_task_key(Popup& p) {
  if (!editing(p.v.editor)) {
    refuse_key(p);
    return;
  }
  delete_current_task(p);
}

void delete_current_task(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.task_count == 1) {
    reset_list(e);
    return;
  }
  --e.task_count;
  e.redraw_flags |= redraw_status;
  e.list_modified = 1;
  const std::int16_t row = e.task_order[e.current_task];
  for (int position = e.current_task; position < e.task_count; ++position)
    e.task_order[position] = e.task_order[position + 1];
  take_off_list(e, row);

  // On the bottom row this only blanks that row.
  scroll_list_window(p.screen, p.v, SCROLL_UP, e.cursor_row);
  if (e.current_task == e.task_count) {  // the last task went
    --e.current_task;
    if (e.cursor_row > LIST_TOP_ROW)
      --e.cursor_row;
    else
      draw_task_row(p.screen, p.v, e.current_record(), LIST_TOP_ROW);
  }
  draw_list_row(p.screen, p.v, LIST_BOTTOM_ROW, e.current_task + (LIST_BOTTOM_ROW - e.cursor_row));
  // The highlight of marking mode went with the task: nothing is left to
  // remove from the row it stood on.
  if (e.editor_mode == MARKING) e.marked_screen_row = e.cursor_row;
}

}  // namespace velmo
