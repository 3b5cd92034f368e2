#include "editor/key_loop.h"

#include "console/drawing.h"
#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

void run_key_loop(Popup& p) {
  while (!p.ended) handle_next_key(p);
}

void handle_next_key(Popup& p) {
  p.v.editor.redraw_flags = 0;
  std::uint8_t code = 0;
  const bool has_ascii = read_key(p.keys, code) != 0;
  p.v.editor.last_key = code;
  run_key_handler(p, p.hooks.key_handler(p, has_ascii, code));
}

// Handlers and commands leave the settling and drawing to this one place.
void run_key_handler(Popup& p, KeyHandler handler) {
  handler(p);
  if (!p.ended) refresh_step(p);
}

void refuse_key(Popup& p) { beep(p.screen); }

}  // namespace velmo
