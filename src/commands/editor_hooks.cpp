/*
 * Gives the editor one constant table of command functions; its static storage keeps the returned
 * reference valid between calls.
 */
#include "commands/commands.h"
#include "editor/editor_hooks.h"

namespace velmo {

const EditorHooks& editor_hooks() {
  static constexpr EditorHooks hooks{
      .key_handler = key_handler,
      .load_list_file = load_list_file,
      .save_changes = save_command,
      .sort_task_order = sort_task_order,
      .marking_key = marking_key,
      .end_marking = end_marking,
  };
  return hooks;
}

}  // namespace velmo
