/*
 * Lays out the empty list screen as a 25 by 80 image. Each row is one chain that starts at column
 * 0 and moves right by what it writes, so the pieces of a row must come to exactly 80 columns.
 * Title and headings fill rows 0-4, the list window rows 5-19, and the message line and key names
 * the rows below. Attributes follow in a single call once the characters stand.
 */
#include "editor/screen_form.h"

#include "console/box_glyphs.h"
#include "editor/image_row.h"

namespace velmo {

namespace {

using namespace glyph;
using FormRow = ImageRow<25, 80>;

// Rows 5-19: the list window, with the rules that part the entered date, the
// description and the due date.
void list_window_row(ScreenForm& form, int row) {
  // The rules stand in columns 8 and 71, under the crosses of row 4 (1 + 7 = 8, 8 + 1 + 62 = 71),
  // and fall in the gaps between fields: 6 to 10 and 69 to 73.
  FormRow(form, row)
      .put(DOUBLE_VERTICAL).blanks_to(8).put(SINGLE_VERTICAL).blanks_to(71)
      .put(SINGLE_VERTICAL).blanks_to(79).put(DOUBLE_VERTICAL);
}

}  // namespace

ScreenForm make_screen_form(std::uint8_t normal_attribute) {
  ScreenForm form{};
  FormRow(form, 0).put(DOUBLE_DOWN_RIGHT).put(DOUBLE_HORIZONTAL, 78).put(DOUBLE_DOWN_LEFT);
  FormRow(form, 1).put(DOUBLE_VERTICAL).text(" Things To Do VELMO").blanks_to(79)
      .put(DOUBLE_VERTICAL);
  FormRow(form, 2)
      .put(DOUBLE_VERTICAL_RIGHT).put(DOUBLE_HORIZONTAL, 7).put(SINGLE_DOWN_DOUBLE_HORIZONTAL)
      .put(DOUBLE_HORIZONTAL, 62).put(SINGLE_DOWN_DOUBLE_HORIZONTAL).put(DOUBLE_HORIZONTAL, 7)
      .put(DOUBLE_VERTICAL_LEFT);
  // The headings must stay over their fields: PRI starts at 9 + 1 = 10 and HH at 9 + 56 = 65, as
  // in field_first_column.
  FormRow(form, 3)
      .put(DOUBLE_VERTICAL).text(" ENT'D ").put(SINGLE_VERTICAL)
      .text(" PRI           T A S K   D E S C R I P T I O N          HH:MM ")
      .put(SINGLE_VERTICAL).text("  DUE  ").put(DOUBLE_VERTICAL);
  FormRow(form, 4)
      .put(DOUBLE_VERTICAL_SINGLE_RIGHT).put(SINGLE_HORIZONTAL, 7).put(SINGLE_CROSS)
      .put(SINGLE_HORIZONTAL, 62).put(SINGLE_CROSS).put(SINGLE_HORIZONTAL, 7)
      .put(DOUBLE_VERTICAL_SINGLE_LEFT);
  for (int row = 5; row <= 19; ++row) list_window_row(form, row);
  // The two downward junctions, at columns 11 and 68, open the message box that rows 21 and 22
  // continue; moving one means moving all three rows.
  FormRow(form, 20)
      .put(DOUBLE_VERTICAL_RIGHT).put(DOUBLE_HORIZONTAL, 7).put(SINGLE_UP_DOUBLE_HORIZONTAL)
      .put(DOUBLE_HORIZONTAL, 2).put(DOUBLE_DOWN_HORIZONTAL).put(DOUBLE_HORIZONTAL, 56)
      .put(DOUBLE_DOWN_HORIZONTAL).put(DOUBLE_HORIZONTAL, 2).put(SINGLE_UP_DOUBLE_HORIZONTAL)
      .put(DOUBLE_HORIZONTAL, 7).put(DOUBLE_VERTICAL_LEFT);
  FormRow(form, 21)
      .put(DOUBLE_VERTICAL).text(" F1=HELP  ").put(DOUBLE_VERTICAL)
      .text("  Press F1 for help.").blanks_to(68).put(DOUBLE_VERTICAL)
      .text(" Esc=QUIT ").put(DOUBLE_VERTICAL);
  FormRow(form, 22)
      .put(DOUBLE_VERTICAL).text(" F2=TIME  ").put(DOUBLE_UP_RIGHT).put(DOUBLE_HORIZONTAL, 56)
      .put(DOUBLE_UP_LEFT).text(" F10=SAVE ").put(DOUBLE_VERTICAL);
  FormRow(form, 23)
      .put(DOUBLE_VERTICAL)
      .text(" F3=DIR      F4=PRI    F5=MARK    F6=SORT    F7=CLEAR    F8=PRINT    F9 =GET  ")
      .put(DOUBLE_VERTICAL);
  FormRow(form, 24).put(DOUBLE_UP_RIGHT).put(DOUBLE_HORIZONTAL, 78).put(DOUBLE_UP_LEFT);
  form.set_all_attributes(normal_attribute);
  return form;
}

}  // namespace velmo
