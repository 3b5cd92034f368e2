#include "editor/prioritizing.h"

#include <array>
#include <cassert>
#include <cstring>

#include "console/drawing.h"
#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/movement.h"
#include "editor/popup.h"

namespace velmo {

namespace {

constexpr int PRIORITY_FIELD = field_number(TaskField::PRIORITY);
constexpr int PRIORITY_COLUMN = field_first_column[PRIORITY_FIELD];
constexpr int LAST_PRIORITY_COLUMN = field_last_column[PRIORITY_FIELD];

struct PriorityRule {
  std::uint8_t accepted_low, accepted_high;
  std::uint8_t converted_low, converted_high;  // an empty range converts nothing
  std::uint8_t added;                          // to a converted character, modulo 256
  const char* message;
};

// Letter, digit, letter: A1a.
constexpr std::array<PriorityRule, 3> priority_rules{{
    {'A', 'Z', 'a', 'z', 0xE0, "You must use 'A' to 'Z' (UPPER CASE)"},
    {'0', '9', '9', '0', 0x00, "You must use '0' to '9'"},
    {'a', 'z', 'A', 'Z', 0x20, "You must use 'a' to 'z' (lower case)"},
}};

// Shown when a pass ends on the last task, by the column that pass filled.
constexpr std::array<const char*, 2> next_pass_messages{
    "Prioritize next field: (0-9)",
    "Prioritize last field: (a-z)",
};

bool in_range(std::uint8_t c, std::uint8_t low, std::uint8_t high) {
  return c >= low && c <= high;
}

// The passes go down the list one task at a time; on the last task a pass
// ends with a sort, and the third one hands the list back to editing.
void continue_passes(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.current_task != e.task_count - 1) {
    cursor_down(p);
    return;
  }
  if (e.cursor_column == LAST_PRIORITY_COLUMN) {
    e.editor_mode = EDITING;
    e.current_field = DESCRIPTION_FIELD;
    e.cursor_column = field_first_column[DESCRIPTION_FIELD];
    e.redraw_flags |= redraw_list | redraw_status;
  } else {
    show_message(p, next_pass_messages[e.cursor_column - PRIORITY_COLUMN]);
    ++e.cursor_column;
    e.priority_column = e.cursor_column;
  }
  p.hooks.sort_task_order(p, PRIORITY_FIELD);
}

// The message stays up until the user presses a key; the key itself is left
// for the key loop.
void refuse_priority_character(Popup& p, int position) {
  show_message(p, priority_rule_message(position));
  beep(p.screen);
  wait_until_key_waiting(p.keys);
}

}  // namespace

std::uint8_t checked_priority_character(int position, std::uint8_t character) {
  const PriorityRule& rule = priority_rules[position];
  if (in_range(character, rule.accepted_low, rule.accepted_high)) return character;
  if (character == '*' || character == ' ') return character;
  if (in_range(character, rule.converted_low, rule.converted_high))
    return static_cast<std::uint8_t>(character + rule.added);
  return 0;
}

const char* priority_rule_message(int position) { return priority_rules[position].message; }

void type_priority_character(Popup& p, std::uint8_t character) {
  EditorState& e = p.v.editor;
  const int position = e.cursor_column - PRIORITY_COLUMN;
  assert(position >= 0 && position < 3);
  const std::uint8_t taken = checked_priority_character(position, character);
  if (taken == 0) {
    refuse_priority_character(p, position);
    return;
  }
  e.current_record().text(PRIORITY_OFFSET)[position] = static_cast<char>(taken);
  move_cursor(p.screen, e.cursor_row, e.cursor_column);
  put_char(p.screen, taken);
  if (e.editor_mode == PRIORITIZING) {
    continue_passes(p);
    return;
  }
  ++e.cursor_column;
  e.cursor_direction = MOVED_RIGHT;
}

void prioritize_command(Popup& p) {
  EditorState& e = p.v.editor;
  show_message(p, "PRIORITIZE: Erase current priorities? [Y/N]");
  if (ask_yes_no(p.screen, p.keys) == 1)
    for (int position = 0; position < e.task_count; ++position)
      std::memset(e.task_at(position).text(PRIORITY_OFFSET), ' ', 3);
  e.redraw_flags |= redraw_list;
  e.editor_mode = PRIORITIZING;
  show_message(p, "Begin Prioritizing first field: (A-Z)");
  e.current_field = PRIORITY_FIELD;
  e.current_task = 0;
  e.cursor_row = LIST_TOP_ROW;
  e.cursor_column = e.priority_column = PRIORITY_COLUMN;
}

}  // namespace velmo
