// CLEAR (F7): back to the single default task, after the user agrees.
#include "commands/commands.h"
#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

// The modified flag stays as it was: the list file still holds what it held, so
// a list that was saved before CLEAR can be left without the save question.
void clear_command(Popup& p) {
  EditorState& e = p.v.editor;
  e.redraw_flags |= redraw_status;
  show_message(p, "Clear all tasks? [Y/N]");
  if (ask_yes_no(p.screen, p.keys) == 1) reset_list(e);
}

}  // namespace velmo
