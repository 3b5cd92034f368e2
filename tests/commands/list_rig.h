// A pop-up's list screen on in-memory parts, settled as the key loop leaves it
// before a command key: tasks drawn, status text shown, no redraw pending.
#pragma once

#include <cstring>
#include <string>

#include "editor/list_screen.h"
#include "editor/popup_rig.h"
#include "editor/task_fixture.h"

namespace velmo::testing {

struct ListRig : PopupRig {
  // The start-up's interrupted screen, to check that a way out of the pop-up puts it back.
  Screen interrupted;

  explicit ListRig(int tasks = 1) {
    interrupted = screen;
    show_form();
    if (tasks > 1) fill_tasks(editor(), tasks);
    redraw();
  }

  // Puts the cursor on a display position and screen row, the window following.
  void place_cursor(int position, int row, int field, int column) {
    EditorState& e = editor();
    e.current_task = position;
    e.cursor_row = row;
    e.current_field = field;
    e.cursor_column = column;
    redraw();
  }

  void redraw() {
    editor().redraw_flags = redraw_list | redraw_status;
    refresh_step(popup);
    editor().redraw_flags = 0;
  }

  // A field's text in the record at a display position, as the test means it:
  // the text copied in, the column's terminator left where it is.
  void set_text(int position, int offset, const std::string& text) {
    std::memcpy(editor().task_at(position).text(offset), text.data(), text.size());
  }
};

}  // namespace velmo::testing
