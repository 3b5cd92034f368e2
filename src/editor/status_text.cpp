/*
 * Builds the status line in one buffer: the name field first, which sets the terminator, then
 * pieces appended behind it. The total time is summed afresh from the records at each build, so no
 * running total has to be kept in step with edits.
 */
#include "editor/status_text.h"

#include "console/format.h"
#include "console/strings.h"

namespace velmo {

namespace {

constexpr int NAME_FIELD_WIDTH = 15;

// A character other than a digit is not refused: a blank gives 32 - 48, which wraps to 65520.
std::uint16_t digit(const char* text, int index) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(text[index]) - '0');
}

// The list name left-aligned in its field: blank-filled, a longer name cut.
void put_name_field(char* out, const char* name) {
  // Writes 16 bytes whatever the name's length, so the task count starts in the same column for
  // each list.
  int k = 0;
  for (; k < NAME_FIELD_WIDTH && name[k] != '\0'; ++k) out[k] = name[k];
  for (; k < NAME_FIELD_WIDTH; ++k) out[k] = ' ';
  out[NAME_FIELD_WIDTH] = '\0';
}

// With the longest values the whole text takes 15 + 3 + 6 + 3 + 5 + 5 + 2 + 5 + 11 = 55
// characters, which with the terminator fills STATUS_TEXT_SIZE.
void append_total_time(char* buffer, TotalTime total) {
  char number[8];
  str_append(buffer, ":  ");
  format_uint(number, total.hours, 8);
  str_append(buffer, number);
  str_append(buffer, " hrs ");
  format_int(number, static_cast<std::int16_t>(total.minutes), 4);
  str_append(buffer, number);
  str_append(buffer, " mins");
  str_append(buffer, " total time");
}

}  // namespace

TotalTime total_estimated_time(const EditorState& e) {
  TotalTime total;
  for (int position = 0; position < e.task_count; ++position) {
    const char* time = e.task_at(position).text(TIME_OFFSET);  // HH:MM
    // Minutes are carried at each task: 50 and a time of 01:45 make 95, which adds 1 + 1 hours and
    // leaves 35.
    auto minutes = static_cast<std::uint16_t>(total.minutes + 10 * digit(time, 3) + digit(time, 4));
    total.hours = static_cast<std::uint16_t>(total.hours + 10 * digit(time, 0) + digit(time, 1) +
                                             minutes / 60);
    total.minutes = static_cast<std::uint16_t>(minutes % 60);
  }
  return total;
}

int build_status_text(const Settings& settings, const EditorState& e, char* buffer) {
  char number[6];
  put_name_field(buffer, settings.base_name());
  format_int(number, static_cast<std::int16_t>(e.task_count), 6);
  str_append(buffer, number);
  str_append(buffer, " Tasks");
  if (settings.total_time_mode == 1)
    append_total_time(buffer, total_estimated_time(e));
  else
    str_append(buffer, "      Press F1 for Help.");
  return str_length(buffer);
}

}  // namespace velmo
