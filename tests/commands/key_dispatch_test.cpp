// The key bindings: which handler every key reaches in each mode, and the
// command keys refused while prioritizing or marking.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "editor/colour_change.h"
#include "editor/editor_rig.h"
#include "editor/field_editing.h"
#include "editor/leaving.h"
#include "editor/movement.h"
#include "editor/prioritizing.h"

namespace velmo::testing {
namespace {

// One row of the table: the key and mode go in, and handler is the function that key_handler must
// return. Handlers are compared as function pointers and not run, so no row depends on what a
// command does. The name only labels a failure.
struct Route {
  const char* name;
  KeyStroke key;
  EditorMode mode;
  KeyHandler handler;
};

// Keys that share a handler, such as F5 and Shift-F5, have a row each, and keys with no binding
// are listed with refuse_key, so a lookup that falls through to a wrong neighbour is noticed too.
TEST(KeyDispatch, EveryKeyReachesItsHandler) {
  const Route routes[] = {
      {"Ctrl-C", CTRL_C, EDITING, colour_change},
      {"Ctrl-C prioritizing", CTRL_C, PRIORITIZING, colour_change},
      {"Esc", ESC_KEY, EDITING, leave_list},
      {"Ctrl-Enter", CTRL_ENTER, EDITING, start_new_task},
      {"Ctrl-Bksp", CTRL_BKSP, EDITING, delete_task_key},
      {"Bksp", BKSP, EDITING, delete_left},
      {"Enter", ENTER_KEY, EDITING, next_task_line},
      {"Tab", TAB, EDITING, next_field},
      {"a", ascii_key('a'), EDITING, typed_character},
      {"tilde", ascii_key('~'), EDITING, typed_character},
      {"Ctrl-T is a character, not the pop-up key", KeyStroke{0x14, 0x14}, EDITING, typed_character},
      {"F1", F(1), EDITING, help_command},
      {"F1 marking", F(1), MARKING, help_command},
      {"F2", F(2), EDITING, time_command},
      {"Shift-F2", SHIFT_F(2), EDITING, total_time_command},
      {"Shift-F2 prioritizing", SHIFT_F(2), PRIORITIZING, total_time_command},
      {"F3", F(3), EDITING, dir_command},
      {"Shift-F3", SHIFT_F(3), EDITING, dir_command},
      {"F4", F(4), EDITING, prioritize_command},
      {"F5", F(5), EDITING, mark_command},
      {"Shift-F5", SHIFT_F(5), EDITING, mark_command},
      {"F6", F(6), EDITING, sort_command},
      {"F7", F(7), EDITING, clear_command},
      {"F8", F(8), EDITING, print_command},
      {"F9", F(9), EDITING, get_command},
      {"Shift-F9", SHIFT_F(9), EDITING, get_command},
      {"F10", F(10), EDITING, save_command},
      {"Shift-F10", SHIFT_F(10), EDITING, save_command},
      {"Shift-Tab", SHIFT_TAB, EDITING, previous_field},
      {"Del", DEL, EDITING, delete_character},
      {"Ins", INS, EDITING, switch_insert_mode},
      {"Up", UP, MARKING, cursor_up},
      {"Down", DOWN, PRIORITIZING, cursor_down},
      {"Left", LEFT, EDITING, cursor_left},
      {"Right", RIGHT, EDITING, cursor_right},
      {"PgUp", PGUP, EDITING, slide_list_down},
      {"PgDn", PGDN, EDITING, slide_list_up},
      {"Ctrl-PgUp", CTRL_PGUP, EDITING, page_back},
      {"Ctrl-PgDn", CTRL_PGDN, EDITING, page_on},
      {"Home", HOME, EDITING, first_field},
      {"End", END, EDITING, last_field},
      {"Ctrl-Home", CTRL_HOME, EDITING, first_task},
      {"Ctrl-End", CTRL_END, EDITING, last_task},
      {"Alt-T", ALT_T, EDITING, leave_list},
      {"Alt-T prioritizing", ALT_T, PRIORITIZING, leave_list},
      {"Alt-A", extended_key(0x1E), EDITING, refuse_key},
      {"F11", extended_key(0x85), EDITING, refuse_key},
      {"Ctrl-F1", extended_key(0x5E), EDITING, refuse_key},
      {"Shift-F1", SHIFT_F(1), EDITING, refuse_key},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    // A fresh rig for each row keeps the mode set for one from reaching the next.
    PopupRig rig;
    rig.editor().editor_mode = r.mode;
    // A key with an ASCII byte is looked up by that byte, any other by its scan code. Ctrl-T has
    // 0x14 in both, so it is looked up as a character and must give typed_character, although 0x14
    // as a scan code is the pop-up key.
    const bool has_ascii = r.key.ascii != 0;
    EXPECT_EQ(key_handler(rig.popup, has_ascii, has_ascii ? r.key.ascii : r.key.scan), r.handler);
  }
}

// F1 is left out of the loop because the table above expects it to give help even while marking.
TEST(KeyDispatch, CommandKeysAreRefusedWhilePrioritizingOrMarking) {
  for (EditorMode mode : {PRIORITIZING, MARKING}) {
    for (int n = 2; n <= 10; ++n) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " F" << n);
      PopupRig rig;
      rig.editor().editor_mode = mode;
      // These keys carry no ASCII byte, so the lookup is made directly with false and the scan
      // code.
      EXPECT_EQ(key_handler(rig.popup, false, F(n).scan), refuse_key);
    }
    // Shift-F2 is not in this list: the table expects total_time_command for it while
    // prioritizing.
    for (int n : {3, 5, 9, 10}) {  // no second file while the done file is open
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " Shift-F" << n);
      PopupRig rig;
      rig.editor().editor_mode = mode;
      EXPECT_EQ(key_handler(rig.popup, false, SHIFT_F(n).scan), refuse_key);
    }
  }
}

}  // namespace
}  // namespace velmo::testing
