// The function-key commands, as the key loop calls them. Each reads last_key to
// tell its forms apart (F9 from Shift-F9, a call from Esc or the hotkey) and
// returns to the key loop, which runs refresh_step.
#pragma once

#include <cstdint>

#include "editor/key_loop.h"

namespace velmo {

struct EditorHooks;
struct Popup;

void help_command(Popup& p);        // F1
void time_command(Popup& p);        // F2
void total_time_command(Popup& p);  // Shift-F2
void dir_command(Popup& p);         // F3, Shift-F3
void mark_command(Popup& p);        // F5, Shift-F5
void marking_key(Popup& p);         // a typed character while marking
void end_marking(Popup& p);         // Esc or the hotkey while marking: closes the done file
void sort_command(Popup& p);        // F6
void clear_command(Popup& p);       // F7
void print_command(Popup& p);       // F8
void get_command(Popup& p);         // F9, Shift-F9
void save_command(Popup& p);        // F10, Shift-F10; also from GET's and the leaving question
void load_list_file(Popup& p);      // the first pop-up's load of the F= file

// Sorts the list by the key of field 0, 2, 3, 4 or 6 and puts the cursor on the
// first task (prioritizing sorts by the priority after each pass).
void sort_task_order(Popup& p, int field);

// The handler for a key, by the bindings of the editing keys and the command keys:
// code is what last_key holds (the ASCII code, or the scan code of a key without
// one) and has_ascii tells which of the two it is.
KeyHandler key_handler(const Popup& p, bool has_ascii, std::uint8_t code);

// The table the editor reaches the commands through; every Popup is handed it.
const EditorHooks& editor_hooks();

}  // namespace velmo
