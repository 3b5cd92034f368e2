#include "commands/sort.h"

#include <array>
#include <cassert>
#include <utility>

#include "console/drawing.h"
#include "console/keyboard.h"
#include "editor/leaving.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

constexpr int PRIORITY_FIELD = field_number(TaskField::PRIORITY);
constexpr int FIELD_COUNT = TASK_FIELDS;
// The selection is shown on the first list line, whichever row holds the cursor.
constexpr int SELECTION_ROW = LIST_TOP_ROW;

// A sortable column: the field that starts it stands for the whole date or time.
struct SortKey {
  int field;
  int length;         // characters of the column before its terminating zero
  std::uint8_t from;  // the byte that compares as `to`
  std::uint8_t to;
  bool folded;        // compared with a-z taken as A-Z
};

constexpr std::array<SortKey, 5> sort_keys{{
    {field_number(TaskField::ENTERED_MONTH), 5, 0, 0, false},  // entered date MM/DD
    // priority: a blank sinks below every character
    {PRIORITY_FIELD, 3, ' ', 0xFF, false},
    {DESCRIPTION_FIELD, DESCRIPTION_LENGTH, 0, 0, true},  // description, letter case ignored
    {field_number(TaskField::HOURS), 5, 0, 0, false},     // time HH:MM
    {field_number(TaskField::DUE_MONTH), 5, 0, 0, false}, // due date MM/DD
}};

const SortKey* sort_key_of(int field) {
  for (const SortKey& key : sort_keys)
    if (key.field == field) return &key;
  return nullptr;
}

// A column's text, cut at the column's end: a record loaded from a file keeps its
// bytes as they were, and a missing terminator must not run the text into the next
// column or past the table.
using KeyText = SortKeyText;

void copy_key_text(const TaskRecord& record, const SortKey& key, KeyText& out) {
  const char* text = record.text(field_offset[key.field]);
  int k = 0;
  for (; k < key.length && text[k] != '\0'; ++k) out[k] = text[k];
  out[k] = '\0';
}

void fold_letters(KeyText& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Every task's key, cut and folded once per sort rather than at each of the
// thousands of comparisons a bubble sort makes; indexed by table row.
void collect_sort_keys(const EditorState& e, const SortKey& key, SortKeyTexts& keys) {
  for (int position = 0; position < e.task_count; ++position) {
    KeyText& text = keys[e.task_order[position]];
    copy_key_text(e.task_at(position), key, text);
    if (key.folded) fold_letters(text);
  }
}

// ---------------------------------------------------------------- the selection

// 0, 2, 3, 4, 6 and round again: the day and minutes fields go with their month
// and hours.
int next_sort_field(int field) {
  int next = (field + 1) % FIELD_COUNT;
  if (next == 1 || next == 5) ++next;
  if (next == 7) next = 0;
  return next;
}

int previous_sort_field(int field) {
  int previous = (field + FIELD_COUNT - 1) % FIELD_COUNT;
  if (previous == 1 || previous == 5 || previous == 7) --previous;
  return previous;
}

void draw_selection(Screen& screen, const EditorState& e, int field, std::uint8_t attribute) {
  KeyText text;
  copy_key_text(e.task_at(e.first_visible_task()), *sort_key_of(field), text);
  put_text(screen, text.data(), SELECTION_ROW, field_first_column[field], attribute);
  hide_cursor(screen);
}

void move_selection(Screen& screen, const VelmoState& v, int& field, int new_field) {
  draw_selection(screen, v.editor, field, v.settings.normal_attribute);
  draw_selection(screen, v.editor, new_field, v.settings.highlight_attribute);
  field = new_field;
}

// The highlight goes and the status text is due back on the message line.
void end_selection(Screen& screen, VelmoState& v, int field) {
  draw_selection(screen, v.editor, field, v.settings.normal_attribute);
  v.editor.redraw_flags |= redraw_status;
}

bool is_popup_key(const Settings& settings, bool has_ascii, std::uint8_t code) {
  return !has_ascii && code == settings.hotkey_scan_code;
}

// A selection key's work; false when the selection is over.
using SelectionHandler = bool (*)(Popup&, int& field);

bool select_next(Popup& p, int& field) {
  move_selection(p.screen, p.v, field, next_sort_field(field));
  return true;
}

bool select_previous(Popup& p, int& field) {
  move_selection(p.screen, p.v, field, previous_sort_field(field));
  return true;
}

bool sort_by_selection(Popup& p, int& field) {
  end_selection(p.screen, p.v, field);
  sort_task_order(p, field);
  return false;
}

bool cancel_selection(Popup& p, int& field) {
  end_selection(p.screen, p.v, field);
  return false;
}

struct SelectionBinding {
  std::uint8_t code;  // the ASCII code, or the scan code of a key without one
  SelectionHandler handler;
};

// Only the code byte counts, so K, M and Ctrl-O move the selection like Left,
// Right and Shift-Tab, whose scan codes they equal.
constexpr std::array<SelectionBinding, 7> selection_bindings{{
    {0x09, select_next},        // Tab
    {0x20, select_next},        // Space
    {0x4D, select_next},        // Right
    {0x0F, select_previous},    // Shift-Tab
    {0x4B, select_previous},    // Left
    {0x0D, sort_by_selection},  // Enter
    {0x1B, cancel_selection},   // Esc
}};

SelectionHandler selection_handler(std::uint8_t code) {
  for (const SelectionBinding& binding : selection_bindings)
    if (binding.code == code) return binding.handler;
  return nullptr;
}

}  // namespace

int compare_sort_keys(const char* a, const char* b, std::uint8_t from, std::uint8_t to) {
  for (int i = 0;; ++i) {
    std::uint8_t ca = static_cast<std::uint8_t>(a[i]);
    std::uint8_t cb = static_cast<std::uint8_t>(b[i]);
    if (ca == from) ca = to;
    if (cb == from) cb = to;
    if (ca != cb) return ca - cb;
    if (a[i] == '\0' || b[i] == '\0') return 0;
  }
}

namespace {

// Adjacent exchanges until a pass exchanges nothing: equal keys never swap, so
// the order among them is kept. Only the list's entries of task_order move.
// key_of(position, room) gives the key of the task at a display position,
// made in room if it has none at hand.
template <class KeyOf>
void exchange_sort(EditorState& e, const SortKey& key, KeyOf&& key_of) {
  KeyText room_a, room_b;
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int j = 0; j + 1 < e.task_count; ++j) {
      const KeyText& a = key_of(j, room_a);
      const KeyText& b = key_of(j + 1, room_b);
      if (compare_sort_keys(a.data(), b.data(), key.from, key.to) > 0) {
        std::swap(e.task_order[j], e.task_order[j + 1]);
        exchanged = true;
      }
    }
  }
}

template <class Scratch>
void sort_list(EditorState& e, const SortKey& key, Scratch& scratch) {
  SortKeyTexts& keys = take_sort_keys(scratch);
  collect_sort_keys(e, key, keys);
  exchange_sort(e, key, [&](int position, KeyText&) -> const KeyText& { return keys[e.task_order[position]]; });
}

[[maybe_unused]] void sort_list(EditorState& e, const SortKey& key, NoScratch&) {
  exchange_sort(e, key, [&](int position, KeyText& room) -> const KeyText& {
    copy_key_text(e.task_at(position), key, room);
    if (key.folded) fold_letters(room);
    return room;
  });
}

}  // namespace

void sort_task_order(Popup& p, int field) {
  const SortKey* key = sort_key_of(field);
  assert(key != nullptr && "only fields 0, 2, 3, 4 and 6 are sort keys");
  if (key == nullptr) return;
  EditorState& e = p.v.editor;
  sort_list(e, *key, p.v.scratch);
  e.current_task = 0;
  e.cursor_row = LIST_TOP_ROW;
  e.redraw_flags |= redraw_list;
}

void sort_command(Popup& p) {
  show_message(p, "SORT: Tab to field, then press <ENTER> to sort");
  int field = PRIORITY_FIELD;
  draw_selection(p.screen, p.v.editor, field, p.v.settings.highlight_attribute);
  for (;;) {
    std::uint8_t code = 0;
    const bool has_ascii = read_key(p.keys, code) != 0;
    if (SelectionHandler handler = selection_handler(code)) {
      if (handler(p, field)) continue;
      return;
    }
    if (is_popup_key(p.v.settings, has_ascii, code)) {
      // Nothing of the selection may outlast the pop-up in the saved list screen.
      end_selection(p.screen, p.v, field);
      p.v.editor.last_key = code;
      leave_list(p);
      return;
    }
    beep(p.screen);
  }
}

}  // namespace velmo
