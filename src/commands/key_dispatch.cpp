// The key bindings: which handler each key reaches, the editing keys and the commands alike.
#include <array>

#include "commands/commands.h"
#include "console/scan_codes.h"
#include "editor/colour_change.h"
#include "editor/field_editing.h"
#include "editor/key_loop.h"
#include "editor/leaving.h"
#include "editor/movement.h"
#include "editor/popup.h"
#include "editor/prioritizing.h"

namespace velmo {

namespace {

// Keys of commands that open files or change the list are refused while
// prioritizing or marking, so that no command runs inside those modes and no
// second file is opened while the done file is.
enum Modes : bool { EVERY_MODE = false, EDITING_ONLY = true };

struct KeyBinding {
  std::uint8_t code;
  KeyHandler handler;
  Modes modes = EVERY_MODE;
};

// Keys with an ASCII code, by that code; every other one is a typed character.
constexpr std::array ascii_bindings{
    KeyBinding{0x03, colour_change},    // Ctrl-C
    KeyBinding{0x1B, leave_list},       // Esc
    KeyBinding{0x0A, start_new_task},   // Ctrl-Enter
    KeyBinding{0x7F, delete_task_key},  // Ctrl-Bksp
    KeyBinding{0x08, delete_left},      // Bksp
    KeyBinding{0x0D, next_task_line},   // Enter
    KeyBinding{0x09, next_field},       // Tab
};

constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(SCAN_F1 + n - 1); }
constexpr std::uint8_t SHIFT_F(int n) { return static_cast<std::uint8_t>(SCAN_SHIFT_F1 + n - 1); }

// Keys without one, by scan code. The pop-up key is matched apart: its scan
// code is a setting. Shift-F2 only switches what the status text shows, so it
// is taken in every mode.
constexpr std::array extended_bindings{
    KeyBinding{F(1), help_command},
    KeyBinding{F(2), time_command, EDITING_ONLY},
    KeyBinding{SHIFT_F(2), total_time_command},
    KeyBinding{F(3), dir_command, EDITING_ONLY},
    KeyBinding{SHIFT_F(3), dir_command, EDITING_ONLY},
    KeyBinding{F(4), prioritize_command, EDITING_ONLY},
    KeyBinding{F(5), mark_command, EDITING_ONLY},
    KeyBinding{SHIFT_F(5), mark_command, EDITING_ONLY},
    KeyBinding{F(6), sort_command, EDITING_ONLY},
    KeyBinding{F(7), clear_command, EDITING_ONLY},
    KeyBinding{F(8), print_command, EDITING_ONLY},
    KeyBinding{F(9), get_command, EDITING_ONLY},
    KeyBinding{SHIFT_F(9), get_command, EDITING_ONLY},
    KeyBinding{F(10), save_command, EDITING_ONLY},
    KeyBinding{SHIFT_F(10), save_command, EDITING_ONLY},
    KeyBinding{SCAN_TAB, previous_field},  // Shift-Tab
    KeyBinding{SCAN_DEL, delete_character},
    KeyBinding{SCAN_INS, switch_insert_mode},
    KeyBinding{SCAN_UP, cursor_up},
    KeyBinding{SCAN_DOWN, cursor_down},
    KeyBinding{SCAN_LEFT, cursor_left},
    KeyBinding{SCAN_RIGHT, cursor_right},
    KeyBinding{SCAN_PGUP, slide_list_down},
    KeyBinding{SCAN_PGDN, slide_list_up},
    KeyBinding{SCAN_CTRL_PGUP, page_back},
    KeyBinding{SCAN_CTRL_PGDN, page_on},
    KeyBinding{SCAN_HOME, first_field},
    KeyBinding{SCAN_END, last_field},
    KeyBinding{SCAN_CTRL_HOME, first_task},
    KeyBinding{SCAN_CTRL_END, last_task},
};

template <std::size_t N>
const KeyBinding* find_binding(const std::array<KeyBinding, N>& bindings, std::uint8_t code) {
  for (const KeyBinding& binding : bindings)
    if (binding.code == code) return &binding;
  return nullptr;
}

KeyHandler extended_handler(const VelmoState& v, std::uint8_t code) {
  const KeyBinding* binding = find_binding(extended_bindings, code);
  if (binding != nullptr && binding->modes == EDITING_ONLY && v.editor.editor_mode != EDITING)
    return refuse_key;
  // The pop-up key closes the list even when the user chose a key that has a
  // binding of its own.
  if (code == v.settings.hotkey_scan_code) return leave_list;
  return binding != nullptr ? binding->handler : refuse_key;
}

}  // namespace

KeyHandler key_handler(const Popup& p, bool has_ascii, std::uint8_t code) {
  if (!has_ascii) return extended_handler(p.v, code);
  const KeyBinding* binding = find_binding(ascii_bindings, code);
  return binding != nullptr ? binding->handler : typed_character;
}

}  // namespace velmo
