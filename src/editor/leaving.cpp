#include "editor/leaving.h"

#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

// Back to editing at the start of the current task's description; the list
// keeps its order (prioritizing left this way does not sort).
void leave_mode(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.editor_mode == MARKING) {
    unmark_description(p.screen, p.v);
    p.hooks.end_marking(p);
  }
  e.editor_mode = EDITING;
  e.current_field = DESCRIPTION_FIELD;
  e.cursor_column = field_first_column[DESCRIPTION_FIELD];
  e.priority_column = field_first_column[DESCRIPTION_FIELD];
  e.redraw_flags |= redraw_status;
}

}  // namespace

void leave_list(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.editor_mode != EDITING) {
    leave_mode(p);
    return;
  }
  if (e.list_modified != 0) {
    show_message(p, "Save changes? [Y/N]");
    if (ask_yes_no(p.screen, p.keys) == 1) {
      // last_key still tells SAVE whether Esc or the pop-up key got here; a
      // successful save ends the pop-up, anything else keeps it open.
      p.hooks.save_changes(p);
      return;
    }
    e.redraw_flags |= redraw_status;  // the next pop-up shows the status, not the question
  }
  leave_popup(p);
}

}  // namespace velmo
