// File commands not built yet: their keys beep; nothing is loaded, and the save
// offered on leaving says that nothing was saved, so that the pop-up stays open
// and no change is lost without the user knowing.
#include "commands/commands.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

void dir_command(Popup& p) { refuse_key(p); }
void mark_command(Popup& p) { refuse_key(p); }
void marking_key(Popup& p) { refuse_key(p); }
void end_marking(Popup&) {}
void get_command(Popup& p) { refuse_key(p); }
void load_list_file(Popup& p) { refresh_step(p); }

void save_command(Popup& p) {
  show_message(p, "Saving is not available: nothing was saved");
  refresh_step(p);
}

}  // namespace velmo
