/*
 * Opens the editor over the interrupted program, runs the key loop and closes it again. Both ends
 * exchange the screen with the same screen_form, so the second swap undoes the first. Setting
 * ended is what stops the loop.
 */
#include "editor/popup.h"

#include "console/drawing.h"
#include "console/window.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"

namespace velmo {

void run_popup(Popup& p) {
  start_popup(p);
  run_key_loop(p);
}

void start_popup(Popup& p) {
  EditorState& e = p.v.editor;
  p.ended = false;
  get_date(p.clock, e.current_year, e.current_month, e.current_day);
  if (e.table_size == 0) {
    // A table_size of 0 marks a table never set up; recording the new list at once lets it count
    // as unchanged.
    set_up_first_use(e);
    list_file_bytes(e, p.v.list_on_file);
  }
  p.kernel.save_interrupted();
  swap_window(p.screen, p.v.screen_form, 0, 0);
  set_cursor_shape(p.screen, e.insert_mode);
  install_error_handler(p);
  draw_date_line(p.screen, p.v);
  if (e.list_file_state == LOAD_AT_FIRST_POPUP)
    p.hooks.load_list_file(p);  // once: the load leaves LIST_LOADED or LIST_NOT_FILED
  else
    refresh_step(p);
}

void leave_popup(Popup& p) {
  EditorState& e = p.v.editor;
  e.list_modified = 0;
  remove_error_handler(p);
  swap_window(p.screen, p.v.screen_form, 0, 0);
  if (e.last_key == p.v.settings.hotkey_scan_code)
    p.kernel.resume_with_hotkey();
  else
    p.kernel.resume_interrupted();
  p.ended = true;
}

}  // namespace velmo
