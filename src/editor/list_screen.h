// The list screen: the date line, task rows, the message line, one-line scrolls and
// refresh_step, which the key loop runs after every key handler and command.
#pragma once

#include "console/drawing.h"
#include "console/window.h"
#include "editor/screen_form.h"
#include "editor/task_table.h"

namespace velmo {

struct Popup;
struct VelmoState;

inline constexpr int DATE_ROW = 1;
inline constexpr int LIST_LEFT_COLUMN = 1;
inline constexpr int LIST_RIGHT_COLUMN = 78;
inline constexpr int LIST_RULE_COLUMN_LEFT = 8;    // between entered date and priority
inline constexpr int LIST_RULE_COLUMN_RIGHT = 71;  // between time and due date
inline constexpr int MESSAGE_FIRST_COLUMN = 13;
inline constexpr int MESSAGE_LAST_COLUMN = 66;
inline constexpr int MESSAGE_WIDTH = MESSAGE_LAST_COLUMN - MESSAGE_FIRST_COLUMN + 1;

// Del, Ins and the cursor's insert shape look at these columns, a little wider
// than the description itself.
inline bool in_description_columns(int column) { return column >= 15 && column <= 64; }

// The weekday spelt out in spaced capitals and the long date, on row 1.
void draw_date_line(Screen& screen, const VelmoState& v);
// A record's text from a byte offset to its terminating zero. A record loaded
// from a file keeps its bytes as they were, so a text without its zero runs on
// into the next field, but never past the record's end.
void put_record_text(Screen& screen, const TaskRecord& record, int offset, int row, int column,
                     std::uint8_t attribute);
// One task's five texts at their columns and the row's two rules; the cells in
// between are left as they are.
void draw_task_row(Screen& screen, const VelmoState& v, const TaskRecord& record, int row);
// A window row with the task at a display position, or only its two rules when
// no task stands there.
void draw_list_row(Screen& screen, const VelmoState& v, int row, int position);
// The marked task's description back in the normal colour, when its row is in
// the list window.
void unmark_description(Screen& screen, const VelmoState& v);
// The message line blanked in the highlight colour, then the text from column 14.
int show_message(Popup& p, const char* text);
// The message line exchanged with an image of it: the first exchange keeps
// what it covered, the second puts it back.
void exchange_message_line(Screen& screen, WindowImage<1, MESSAGE_WIDTH>& saved);
void show_status_text(Popup& p);
// Clears the list window and draws the 15 rows from first_visible_task on.
void redraw_list_window(Screen& screen, const VelmoState& v);
// Moves the window's rows from top_row to the bottom one line up (SCROLL_UP) or
// down (SCROLL_DOWN); the uncovered row is blank and the caller draws it.
void scroll_list_window(Screen& screen, const VelmoState& v, ScrollDirection direction, int top_row);

// Settles the cursor between fields and in the current mode, redraws what the
// redraw flags ask for and places the cursor for the next key.
void refresh_step(Popup& p);

}  // namespace velmo
