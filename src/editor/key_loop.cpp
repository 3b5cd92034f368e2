#include "editor/key_loop.h"

#include "console/keyboard.h"
#include "editor/popup.h"

namespace velmo {

void run_key_loop(Popup& p) {
  while (!p.ended) {
    p.v.editor.redraw_flags = 0;
    std::uint8_t code = 0;
    const bool has_ascii = read_key(p.keys, code) != 0;
    p.v.editor.last_key = code;
    key_handler(p, has_ascii, code)(p);
  }
}

}  // namespace velmo
