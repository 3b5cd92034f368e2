#include "commands/prompt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/drawing.h"
#include "console/keyboard.h"
#include "console/scan_codes.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

// The editing state of one call.
struct Entry {
  char* text;
  int length;
  int cursor;
  int insert;    // 0 overwrite, 1 insert
  // The buffer needs one byte more than this for the terminator.
  int capacity;  // the most characters the entry may hold
  int column;    // screen column of the entry's first character
  std::uint8_t attribute;
};

// The field ends with the message line: the frame and the key names behind
// it are the list screen's, kept from one pop-up to the next, and never
// written here. A default too long for the field runs out of sight there.
constexpr int FIELD_END = MESSAGE_LAST_COLUMN + 1;

int cells_from(const Entry& en, int position) { return std::max(FIELD_END - (en.column + position), 0); }

void draw_text(Screen& screen, const Entry& en, int position) {
  const int room = cells_from(en, position);
  const int length = static_cast<int>(std::strlen(en.text + position));
  for (int i = 0; i < std::min(room, length); ++i)
    fill_cells(screen, static_cast<std::uint8_t>(en.text[position + i]), MESSAGE_ROW, en.column + position + i, 1,
               en.attribute);
}

void draw_blanks(Screen& screen, const Entry& en, int position, int count) {
  const int shown = std::min(count, cells_from(en, position));
  if (shown > 0) fill_cells(screen, ' ', MESSAGE_ROW, en.column + position, shown, en.attribute);
}

void refresh_entry(Screen& screen, const Entry& en) {
  draw_text(screen, en, en.cursor);
  draw_blanks(screen, en, en.length, 1);
  move_cursor(screen, MESSAGE_ROW, std::min(en.column + en.cursor, MESSAGE_LAST_COLUMN));
}

void type_character(Screen& screen, Entry& en, char c) {
  if (en.cursor >= en.capacity || cells_from(en, en.cursor) == 0) {
    beep(screen);
    return;
  }
  const bool at_end = en.cursor == en.length;
  // In a full entry the shift pushes the last character to the capacity's
  // position, where the terminator below drops it.
  if (en.insert != 0) std::memmove(en.text + en.cursor + 1, en.text + en.cursor, en.length - en.cursor);
  en.text[en.cursor] = c;
  if (cells_from(en, en.cursor) > 0)
    fill_cells(screen, static_cast<std::uint8_t>(c), MESSAGE_ROW, en.column + en.cursor, 1, en.attribute);
  if (at_end || en.insert != 0) {
    en.length = std::min(en.length + 1, en.capacity);
    en.text[en.length] = '\0';
  }
  ++en.cursor;
}

void delete_under_cursor(Screen&, Entry& en) {
  if (en.cursor >= en.length) return;
  std::memmove(en.text + en.cursor, en.text + en.cursor + 1, en.length - en.cursor);
  --en.length;
}

void backspace(Screen& screen, Entry& en) {
  en.cursor = std::max(en.cursor - 1, 0);
  delete_under_cursor(screen, en);
}

void clear_entry(Screen& screen, Entry& en) {
  en.text[0] = '\0';
  draw_blanks(screen, en, 0, en.capacity);
  en.length = en.cursor = 0;
}

void cursor_left(Screen&, Entry& en) { en.cursor = std::max(en.cursor - 1, 0); }
void cursor_right(Screen&, Entry& en) { en.cursor = std::min(en.cursor + 1, en.length); }
void cursor_home(Screen&, Entry& en) { en.cursor = 0; }
void cursor_end(Screen&, Entry& en) { en.cursor = en.length; }

void switch_insert(Screen& screen, Entry& en) {
  en.insert = en.insert != 0 ? 0 : 1;
  set_cursor_shape(screen, en.insert);
}

using EntryKey = void (*)(Screen&, Entry&);

struct EntryBinding {
  std::uint8_t code;
  EntryKey action;
};

constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t CTRL_BACKSPACE = 0x7F;

// Keys with an ASCII code other than the printable ones, Enter and Esc.
constexpr std::array ascii_keys{
    EntryBinding{BACKSPACE, backspace},
    EntryBinding{CTRL_BACKSPACE, clear_entry},
};

// Keys without one, by scan code.
constexpr std::array extended_keys{
    EntryBinding{SCAN_LEFT, cursor_left},  EntryBinding{SCAN_RIGHT, cursor_right},
    EntryBinding{SCAN_HOME, cursor_home},  EntryBinding{SCAN_END, cursor_end},
    EntryBinding{SCAN_INS, switch_insert}, EntryBinding{SCAN_DEL, delete_under_cursor},
};

template <std::size_t N>
EntryKey find_action(const std::array<EntryBinding, N>& keys, std::uint8_t code) {
  for (const EntryBinding& binding : keys)
    if (binding.code == code) return binding.action;
  return nullptr;
}

// Codes above 7Eh end up at the beep, since neither this test nor ascii_keys takes them.
bool printable(std::uint8_t code) { return code >= 0x20 && code <= 0x7E; }

// Typing stops at the field's end; a default already longer is kept whole.
int capacity_for(int default_length, int column) {
  if (default_length <= ENTRY_WIDTH) return ENTRY_WIDTH;
  const int to_field_end = FIELD_END - column;
  return std::min(std::max(default_length, to_field_end), PROMPT_BUFFER_SIZE - 1);
}

}  // namespace

int read_prompt_entry(Popup& p, const char* prompt, char* entry, int entry_column) {
  EditorState& e = p.v.editor;
  Screen& screen = p.screen;
  e.redraw_flags |= redraw_status;
  const int length = static_cast<int>(std::strlen(entry));
  const int column = PROMPT_COLUMN + entry_column;
  Entry en{entry, length, length, 0, capacity_for(length, column), column,
           p.v.settings.highlight_attribute};
  set_cursor_shape(screen, 0);
  show_message(p, prompt);
  draw_text(screen, en, 0);
  for (;;) {
    refresh_entry(screen, en);
    std::uint8_t code = 0;
    const bool has_ascii = read_key(p.keys, code) != 0;
    if (has_ascii && (code == ENTER_CODE || code == ESC_CODE)) {
      set_cursor_shape(screen, e.insert_mode);
      return code;
    }
    if (has_ascii && printable(code)) {
      type_character(screen, en, static_cast<char>(code));
      continue;
    }
    const EntryKey action = has_ascii ? find_action(ascii_keys, code) : find_action(extended_keys, code);
    if (action != nullptr)
      action(screen, en);
    else
      beep(screen);
  }
}

}  // namespace velmo
