/*
 * Paints the list screen from the editor's state and the stored task records, changing neither.
 * Full redraws and single rows share one path: draw_list_row decides whether a position holds a
 * task, draw_task_row places its texts, and put_record_text copies each one out of the record.
 * Messages and the status share one line, where a new text replaces the one before.
 */
#include "editor/list_screen.h"

#include "console/box_glyphs.h"
#include "console/drawing.h"
#include "editor/date_format.h"
#include "editor/popup.h"
#include "editor/status_text.h"

namespace velmo {

namespace {

constexpr int WEEKDAY_CENTRE_COLUMN = 40;
constexpr int DATE_LINE_END_COLUMN = 78;  // the long date ends just before it

void draw_rules(Screen& screen, std::uint8_t normal, int row) {
  fill_cells(screen, glyph::SINGLE_VERTICAL, row, LIST_RULE_COLUMN_LEFT, 1, normal);
  fill_cells(screen, glyph::SINGLE_VERTICAL, row, LIST_RULE_COLUMN_RIGHT, 1, normal);
}

std::uint8_t upper_case(char letter) {
  return static_cast<std::uint8_t>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
}

}  // namespace

void draw_date_line(Screen& screen, const VelmoState& v) {
  const EditorState& e = v.editor;
  const std::uint8_t normal = v.settings.normal_attribute;
  char text[LONGEST_LONG_DATE + 1];
  const int length = weekday_name(text, e.current_year, e.current_month, e.current_day);
  fill_cells(screen, ' ', DATE_ROW, 30, 40, normal);
  // Each letter is followed by a space and so takes two cells; starting as many columns left of 40
  // as there are letters centres the name. Monday, with 6 letters, fills columns 34 to 45.
  move_cursor(screen, DATE_ROW, WEEKDAY_CENTRE_COLUMN - length);
  for (int k = 0; k < length; ++k) {
    put_char(screen, upper_case(text[k]));
    put_char(screen, ' ');
  }
  const int date_length =
      format_date(DATE_LONG, text, e.current_year, e.current_month, e.current_day);
  put_text(screen, text, DATE_ROW, DATE_LINE_END_COLUMN - date_length, normal);
}

void put_record_text(Screen& screen, const TaskRecord& record, int offset, int row, int column,
                     std::uint8_t attribute) {
  char text[RECORD_SIZE + 1];
  int length = 0;
  // The bound is tested before the byte is read, and text is one byte longer than a record so that
  // the closing zero fits.
  while (offset + length < RECORD_SIZE && record.bytes[offset + length] != '\0') {
    text[length] = record.bytes[offset + length];
    ++length;
  }
  text[length] = '\0';
  put_text(screen, text, row, column, attribute);
}

void draw_task_row(Screen& screen, const VelmoState& v, const TaskRecord& record, int row) {
  static constexpr int starts_of_texts[] = {0, 2, 3, 4, 6};  // the fields that begin a text
  const std::uint8_t normal = v.settings.normal_attribute;
  for (int field : starts_of_texts)
    put_record_text(screen, record, field_offset[field], row, field_first_column[field], normal);
  // The rules go last because a text without its zero can run across their columns.
  draw_rules(screen, normal, row);
}

void draw_list_row(Screen& screen, const VelmoState& v, int row, int position) {
  if (position >= 0 && position < v.editor.task_count)
    draw_task_row(screen, v, v.editor.task_at(position), row);
  else
    draw_rules(screen, v.settings.normal_attribute, row);
}

void unmark_description(Screen& screen, const VelmoState& v) {
  const EditorState& e = v.editor;
  // Scrolling moves marked_screen_row along with the marked line, possibly out of the window,
  // where drawing would overwrite other parts of the screen.
  if (e.marked_screen_row < LIST_TOP_ROW || e.marked_screen_row > LIST_BOTTOM_ROW) return;
  put_record_text(screen, e.task_at(e.marked_task), DESCRIPTION_OFFSET, e.marked_screen_row,
                  field_first_column[DESCRIPTION_FIELD], v.settings.normal_attribute);
}

void exchange_message_line(Screen& screen, WindowImage<1, MESSAGE_WIDTH>& saved) {
  swap_window(screen, saved, MESSAGE_ROW, MESSAGE_FIRST_COLUMN);
}

int show_message(Popup& p, const char* text) {
  const std::uint8_t highlight = p.v.settings.highlight_attribute;
  fill_cells(p.screen, ' ', MESSAGE_ROW, MESSAGE_FIRST_COLUMN, MESSAGE_WIDTH, highlight);
  // Starting one column in leaves the text 53 of the line's 54 cells; nothing here shortens a
  // longer one.
  put_text(p.screen, text, MESSAGE_ROW, MESSAGE_FIRST_COLUMN + 1, highlight);
  return 0;
}

void show_status_text(Popup& p) {
  char text[STATUS_TEXT_SIZE];
  build_status_text(p.v.settings, p.v.editor, text);
  show_message(p, text);
}

void redraw_list_window(Screen& screen, const VelmoState& v) {
  // A count of 0 blanks the window instead of moving it. This has to come first: drawing a row
  // leaves the cells between its texts alone, so old text would show through.
  scroll_window(screen, SCROLL_UP, 0, LIST_TOP_ROW, LIST_LEFT_COLUMN, LIST_BOTTOM_ROW,
                LIST_RIGHT_COLUMN, v.settings.normal_attribute);
  int position = v.editor.first_visible_task();
  for (int row = LIST_TOP_ROW; row <= LIST_BOTTOM_ROW; ++row, ++position)
    draw_list_row(screen, v, row, position);
}

void scroll_list_window(Screen& screen, const VelmoState& v, ScrollDirection direction, int top_row) {
  scroll_window(screen, direction, 1, top_row, LIST_LEFT_COLUMN, LIST_BOTTOM_ROW,
                LIST_RIGHT_COLUMN, v.settings.normal_attribute);
}

}  // namespace velmo
