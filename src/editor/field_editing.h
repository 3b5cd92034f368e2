// The keys that change the text of the list: typed characters, the field keys,
// Bksp, Del and Ins, and starting and deleting tasks.
#pragma once

namespace velmo {

struct Popup;

// Any key with an ASCII code of its own binding's; the character is last_key.
void typed_character(Popup& p);
void next_field(Popup& p);       // Tab
void previous_field(Popup& p);   // Shift-Tab
void next_task_line(Popup& p);   // Enter
void delete_left(Popup& p);      // Bksp
void delete_character(Popup& p); // Del
void switch_insert_mode(Popup& p);  // Ins
void start_new_task(Popup& p);   // Ctrl-Enter: a blank task above the current one
void delete_task_key(Popup& p);  // Ctrl-Bksp

// Takes the current task off the list (standing tasks are held for saving) and
// closes the gap on screen; the only task is replaced by the default one. MARK
// comes here after writing the task to its done file.
void delete_current_task(Popup& p);

}  // namespace velmo
