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

// The image is both what is shown and where the cells it covers wait, so two
// exchanges show the help and two more put everything back, with nothing drawn.
void exchange_help(Screen& screen, HelpImage& help) { swap_window(screen, help, HELP_TOP_ROW, 0); }

}  // namespace

// The key that removes the help does nothing else, so the help works in every
// mode and the mode's own prompt comes back with the message line.
void help_command(Popup& p) {
  exchange_help(p.screen, p.v.help_image);
  exchange_message_line(p.screen, p.v.message_save_area);
  show_message(p, "HELP: Press any key to continue");
  hide_cursor(p.screen);
  std::uint8_t code = 0;
  read_key(p.keys, code);
  exchange_message_line(p.screen, p.v.message_save_area);
  exchange_help(p.screen, p.v.help_image);
}

}  // namespace velmo
