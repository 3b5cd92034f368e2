#include "console/drawing.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

constexpr int HOURS_FIELD = field_number(TaskField::HOURS);
constexpr int MINUTES_FIELD = field_number(TaskField::MINUTES);

// The total on the status line follows a time while it is being typed.
void follow_typed_time(EditorState& e, const Settings& settings) {
  if (settings.total_time_mode == 1 && e.editor_mode == EDITING &&
      (e.current_field == HOURS_FIELD || e.current_field == MINUTES_FIELD))
    e.redraw_flags |= redraw_status;
}

// A cursor that has just stepped off its field lands on the neighbouring field,
// never on a separator; the first and last fields keep it in.
void cross_field_gap(EditorState& e) {
  if (e.editor_mode == PRIORITIZING) return;
  if (e.cursor_direction == MOVED_RIGHT &&
      e.cursor_column - 1 == field_last_column[e.current_field]) {
    if (e.current_field == LAST_FIELD) {
      --e.cursor_column;
    } else {
      ++e.current_field;
      e.cursor_column = field_first_column[e.current_field];
    }
  } else if (e.cursor_direction == MOVED_LEFT &&
             e.cursor_column + 1 == field_first_column[e.current_field]) {
    if (e.current_field == FIRST_FIELD) {
      ++e.cursor_column;
    } else {
      --e.current_field;
      e.cursor_column = field_last_column[e.current_field];
    }
  }
}

void hold_mode_column(EditorState& e) {
  if (e.editor_mode == PRIORITIZING) e.cursor_column = e.priority_column;
  if (e.editor_mode == MARKING) e.cursor_column = 0;
}

// Marking mode shows the current task's description highlighted instead of a cursor.
void move_marking_highlight(Popup& p, bool list_redrawn) {
  EditorState& e = p.v.editor;
  const int description_column = field_first_column[DESCRIPTION_FIELD];
  if (!list_redrawn && e.marked_screen_row != e.cursor_row) unmark_description(p.screen, p.v);
  put_record_text(p.screen, e.current_record(), DESCRIPTION_OFFSET, e.cursor_row, description_column,
                  p.v.settings.highlight_attribute);
  e.marked_screen_row = e.cursor_row;
  e.marked_task = e.current_task;
  e.cursor_column = 0;
  hide_cursor(p.screen);
}

}  // namespace

void refresh_step(Popup& p) {
  EditorState& e = p.v.editor;
  follow_typed_time(p.v.editor, p.v.settings);
  cross_field_gap(e);
  hold_mode_column(e);
  e.cursor_direction = NOT_MOVED;
  const bool list_redrawn = (e.redraw_flags & redraw_list) != 0;
  if (list_redrawn) redraw_list_window(p.screen, p.v);
  if (e.editor_mode == MARKING) {
    move_marking_highlight(p, list_redrawn);
    return;  // the status text waits until marking ends
  }
  if ((e.redraw_flags & redraw_status) != 0) show_status_text(p);
  set_cursor_shape(p.screen, in_description_columns(e.cursor_column) ? e.insert_mode : OVERWRITING);
  move_cursor(p.screen, e.cursor_row, e.cursor_column);
}

}  // namespace velmo
