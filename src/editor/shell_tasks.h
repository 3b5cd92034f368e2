// What the shell may do to the list while it is not popped up: add a task, and
// read the tasks as lines. Neither loads nor saves a file; an addition counts as
// an unsaved change like any other.
#pragma once

#include <string_view>

#include "console/clock.h"
#include "editor/velmo_state.h"

namespace velmo {

enum class ShellAddResult {
  ADDED,
  LIST_FULL,        // no free row: every row holds a task of the list or a held one
  NOT_LOADED_YET,   // F= named a list file that the first pop-up is still to load
  CONTROL_IN_TEXT,  // a byte below 0x20 or 0x7F: never written into a record
  EMPTY_TEXT,       // nothing but blanks
};

// Adds a task as Ctrl-Enter on the last task would: above it, entered today,
// with the CP437 text as its description, cut to the field. The cursor stays on
// the task it was on; the next pop-up redraws the list. Anything but ADDED
// changes nothing.
ShellAddResult add_task_from_shell(VelmoState& v, Clock& clock, std::string_view cp437_text);

// Readies the list for the shell's reading: false while the first pop-up is
// still to load the F= file. A list never popped up is set up first, as the
// first pop-up would, so that it reads as that pop-up will show it.
bool list_ready_for_shell(VelmoState& v, Clock& clock);

// One task as the list shows it from screen column 2 to 77 (entered date,
// priority, description, time, due date in their columns), CP437, trailing
// blanks left out; zero-terminated.
inline constexpr int TASK_LINE_SIZE = 77;
void task_line(const TaskRecord& record, char (&line)[TASK_LINE_SIZE]);

}  // namespace velmo
