// HELP (F1): the help window exchanged with the list screen until any key.
#include "commands/commands.h"
#include "console/drawing.h"
#include "console/keyboard.h"
#include "console/window.h"
#include "editor/help_screen.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

// Each image is both what is shown and where the cells it covers wait, so two
// exchanges show the help and two more put everything back, with nothing drawn.
void exchange_help(Popup& p) { swap_window(p.screen, p.v.help_image, HELP_TOP_ROW, 0); }
void exchange_message_line(Popup& p) {
  swap_window(p.screen, p.v.message_save_area, MESSAGE_ROW, MESSAGE_FIRST_COLUMN);
}

}  // namespace

// The key that removes the help does nothing else, so the help works in every
// mode and the mode's own prompt comes back with the message line.
void help_command(Popup& p) {
  exchange_help(p);
  exchange_message_line(p);
  show_message(p, "HELP: Press any key to continue");
  hide_cursor(p.screen);
  std::uint8_t code = 0;
  read_key(p.keys, code);
  exchange_message_line(p);
  exchange_help(p);
}

}  // namespace velmo
