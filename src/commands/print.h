// PRINT: the list as a report on the printer, with headings that follow the
// kind of list (a to-do list, or a done list loaded from a done file).
#pragma once

namespace velmo {

enum HeadingSet : int {
  DONE_HEADINGS = 0,
  TODO_HEADINGS = 1,
};

// Done headings when the first full stop of the list file name (directories
// and all) is followed by D, U and N, each in either case.
HeadingSet heading_set_for(const char* list_file);

}  // namespace velmo
