/*
 * Moves the cursor and the window over the list, keeping current_task and cursor_row in step
 * because together they fix which tasks are on screen. One-line moves scroll the window and draw
 * only the uncovered row; longer jumps change the state and set redraw_list for the refresh that
 * follows. Line and page moves that would leave the list call refuse_key and change no position.
 */
#include "editor/movement.h"

#include <algorithm>

#include "console/drawing.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

constexpr int PAGE = LIST_BOTTOM_ROW - LIST_TOP_ROW + 1;

bool last_is_current(const EditorState& e) { return e.current_task == e.task_count - 1; }

// The marked task is about to move with the window; its description goes back
// to the normal colour first so that no highlight is left behind.
void unmark_before_slide(Popup& p) {
  if (p.v.editor.editor_mode == MARKING) unmark_description(p.screen, p.v);
}

// The window moves by one line and the marked row moves with it.
void scroll_window_down(Popup& p) {
  ++p.v.editor.marked_screen_row;
  scroll_list_window(p.screen, p.v, SCROLL_DOWN, LIST_TOP_ROW);
}

void scroll_window_up(Popup& p) {
  --p.v.editor.marked_screen_row;
  scroll_list_window(p.screen, p.v, SCROLL_UP, LIST_TOP_ROW);
}

}  // namespace

void cursor_up(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.cursor_row > LIST_TOP_ROW) {
    --e.cursor_row;
    --e.current_task;
  } else if (e.current_task == 0) {
    refuse_key(p);
  } else {
    scroll_window_down(p);
    --e.current_task;
    draw_task_row(p.screen, p.v, e.current_record(), LIST_TOP_ROW);
  }
}

void cursor_down(Popup& p) {
  EditorState& e = p.v.editor;
  // The end of the list is tested first because a short list stops above the bottom row: room
  // below the cursor does not mean a task is there.
  if (last_is_current(e)) {
    refuse_key(p);
  } else if (e.cursor_row < LIST_BOTTOM_ROW) {
    ++e.cursor_row;
    ++e.current_task;
  } else {
    scroll_window_up(p);
    ++e.current_task;
    draw_task_row(p.screen, p.v, e.current_record(), LIST_BOTTOM_ROW);
  }
}

void cursor_left(Popup& p) {
  // No limit is checked here; the column may land in a gap, and cursor_direction records which way
  // it was going.
  --p.v.editor.cursor_column;
  p.v.editor.cursor_direction = MOVED_LEFT;
}

void cursor_right(Popup& p) {
  ++p.v.editor.cursor_column;
  p.v.editor.cursor_direction = MOVED_RIGHT;
}

void slide_list_down(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.first_visible_task() == 0) {
    refuse_key(p);
    return;
  }
  unmark_before_slide(p);
  scroll_window_down(p);
  --e.current_task;
  draw_list_row(p.screen, p.v, LIST_TOP_ROW, e.first_visible_task());
}

void slide_list_up(Popup& p) {
  EditorState& e = p.v.editor;
  if (last_is_current(e) && e.cursor_row == LIST_TOP_ROW) {
    refuse_key(p);
    return;
  }
  unmark_before_slide(p);
  scroll_window_up(p);
  ++e.current_task;
  // With 5 tasks and the cursor on the last, current_task goes from 4 to 5 and back to 4, and the
  // cursor rises a row with its task. The refusal above ensures there is a row to rise to.
  if (e.current_task == e.task_count) {  // the cursor stays on the last task
    --e.current_task;
    --e.cursor_row;
  }
  draw_list_row(p.screen, p.v, LIST_BOTTOM_ROW, e.current_task + (LIST_BOTTOM_ROW - e.cursor_row));
  e.marked_screen_row = e.cursor_row;
}

void page_back(Popup& p) {
  EditorState& e = p.v.editor;
  const int above = e.first_visible_task();
  if (above == 0) {
    refuse_key(p);
    return;
  }
  // Going back no further than the tasks above keeps the window from starting before position 0:
  // with 4 above it moves 4, with 20 it moves 15.
  e.current_task -= std::min(above, PAGE);
  e.redraw_flags |= redraw_list;
}

void page_on(Popup& p) {
  EditorState& e = p.v.editor;
  const int bottom = e.current_task + (LIST_BOTTOM_ROW - e.cursor_row);
  if (bottom >= e.task_count - 1) {
    refuse_key(p);
    return;
  }
  // With 20 tasks, positions 0 to 14 shown and the cursor on 10, the target 25 is cut to 19. The
  // cursor row stays, so the window then starts at position 9.
  e.current_task = std::min(e.current_task + PAGE, e.task_count - 1);
  e.redraw_flags |= redraw_list;
}

void first_field(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.editor_mode != EDITING) return;
  e.current_field = FIRST_FIELD;
  e.cursor_column = field_first_column[FIRST_FIELD];
}

void last_field(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.editor_mode != EDITING) return;
  e.current_field = LAST_FIELD;
  e.cursor_column = field_last_column[LAST_FIELD];
}

void first_task(Popup& p) {
  EditorState& e = p.v.editor;
  e.current_task = 0;
  e.cursor_row = LIST_TOP_ROW;
  e.redraw_flags |= redraw_list;
}

void last_task(Popup& p) {
  EditorState& e = p.v.editor;
  e.current_task = e.task_count - 1;
  // Three tasks put the cursor on the window's third row.
  e.cursor_row = e.task_count <= PAGE ? LIST_TOP_ROW - 1 + e.task_count : LIST_BOTTOM_ROW;
  e.redraw_flags |= redraw_list;
}

}  // namespace velmo
