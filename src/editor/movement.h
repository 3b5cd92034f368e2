// The movement keys: the list window shows 15 tasks, and the task at display
// position current_task always stands on screen row cursor_row.
#pragma once

namespace velmo {

struct Popup;

void cursor_up(Popup& p);        // Up: the previous task
void cursor_down(Popup& p);      // Down: the next task
void cursor_left(Popup& p);      // Left: one column, across field gaps
void cursor_right(Popup& p);     // Right
void slide_list_down(Popup& p);  // PgUp: the list moves down a line under the cursor row
void slide_list_up(Popup& p);    // PgDn
void page_back(Popup& p);        // Ctrl-PgUp: up to 15 tasks back
void page_on(Popup& p);          // Ctrl-PgDn: up to 15 tasks on
void first_field(Popup& p);      // Home
void last_field(Popup& p);       // End
void first_task(Popup& p);       // Ctrl-Home
void last_task(Popup& p);        // Ctrl-End

}  // namespace velmo
