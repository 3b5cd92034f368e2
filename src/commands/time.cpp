// TIME (F2) shows the clock until the next key; Shift-F2 switches the status
// text's total of the estimated times on and off.
#include "commands/commands.h"
#include "console/drawing.h"
#include "console/keyboard.h"
#include "console/strings.h"
#include "editor/date_format.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {
constexpr char TIME_PROMPT[] = "TIME:  Current system time is ";
constexpr int CLOCK_TIME_SIZE = 6;  // HH:MM and its terminator
}  // namespace

// The key that ends the display is left waiting, so that the key loop handles
// it like any other: Esc still leaves, F2 shows a fresh time.
void time_command(Popup& p) {
  const EditorState& e = p.v.editor;
  char text[sizeof TIME_PROMPT + CLOCK_TIME_SIZE];
  str_copy(text, TIME_PROMPT);
  format_clock_time(p.clock, text + sizeof TIME_PROMPT - 1);
  show_message(p, text);
  p.v.editor.redraw_flags |= redraw_status;
  if (e.cursor_column != 0)
    move_cursor(p.screen, e.cursor_row, e.cursor_column);
  else
    hide_cursor(p.screen);
  wait_until_key_waiting(p.keys);
}

// While prioritizing or marking, that mode's prompt keeps the message line; the
// switch shows at the next rebuild of the status text.
void total_time_command(Popup& p) {
  Settings& s = p.v.settings;
  s.total_time_mode = 1 - s.total_time_mode;
  if (p.v.editor.editor_mode == EDITING) p.v.editor.redraw_flags |= redraw_status;
}

}  // namespace velmo
