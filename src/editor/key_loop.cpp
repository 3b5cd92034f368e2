#include "editor/key_loop.h"

#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

void run_key_loop(Popup& p) {
  while (!p.ended) handle_next_key(p);
}

// Every handler and command ends here in refresh_step, whether or not it ran
// one itself: a second run finds nothing left to settle or draw.
void handle_next_key(Popup& p) {
  p.v.editor.redraw_flags = 0;
  std::uint8_t code = 0;
  const bool has_ascii = read_key(p.keys, code) != 0;
  p.v.editor.last_key = code;
  key_handler(p, has_ascii, code)(p);
  if (!p.ended) refresh_step(p);
}

}  // namespace velmo
