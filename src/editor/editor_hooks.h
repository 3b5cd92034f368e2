// What the editor asks of the commands above it. The commands fill the table in
// (editor_hooks() in commands/commands.h) and every Popup is handed it, so the
// editor names no command and the commands stay free to name the editor.
#pragma once

#include <cstdint>

#include "editor/key_loop.h"

namespace velmo {

struct EditorHooks {
  // The key bindings: the handler of a key, as key_handler in commands/commands.h.
  KeyHandler (*key_handler)(const Popup& p, bool has_ascii, std::uint8_t code);
  // The first pop-up's load of the F= file.
  void (*load_list_file)(Popup& p);
  // SAVE, when "Save changes?" is answered Y; last_key tells it how the list was left.
  void (*save_changes)(Popup& p);
  // The sort that ends each prioritizing pass.
  void (*sort_task_order)(Popup& p, int field);
  // Marking mode: a typed character, and the end of marking, which closes the done file.
  void (*marking_key)(Popup& p);
  void (*end_marking)(Popup& p);
};

}  // namespace velmo
