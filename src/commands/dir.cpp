/*
 * Lists the files matching a pattern in a window over the task list, page by page, then shows
 * their count until a key is pressed. The find record carries the search: the first call fills it,
 * and a page writes the name waiting there before asking for the next. The pattern sits in
 * text_buffer, which the count message overwrites once the search is over.
 */
#include <array>

#include "commands/commands.h"
#include "commands/prompt.h"
#include "console/drawing.h"
#include "console/keyboard.h"
#include "editor/list_screen.h"
#include "editor/popup.h"
#include "io/dos_path.h"
#include "io/file_store.h"
#include "io/find_file.h"

namespace velmo {

namespace {

constexpr std::uint8_t KEY_F3 = 0x3D;
constexpr int DIR_ENTRY_COLUMN = 4;
constexpr int WINDOW_LEFT = 10, WINDOW_RIGHT = 69;
// Sixteen apart, so the last name has columns 58 to 69, the 12 characters of a full 8.3 name.
constexpr std::array<int, 4> NAME_COLUMNS{10, 26, 42, 58};

void clear_window(Screen& screen, const Settings& settings) {
  scroll_window(screen, SCROLL_UP, 0, LIST_TOP_ROW, WINDOW_LEFT, LIST_BOTTOM_ROW, WINDOW_RIGHT,
                settings.highlight_attribute);
}

void write_name(Screen& screen, int row, int column, const char* name) {
  move_cursor(screen, row, column);
  for (; *name != '\0'; ++name) put_char(screen, static_cast<std::uint8_t>(*name));
}

// One page of names from the one waiting in the find record; false once the
// search has no more.
bool show_page(Popup& p, const char* pattern, int& count) {
  clear_window(p.screen, p.v.settings);
  for (int column : NAME_COLUMNS) {
    for (int row = LIST_TOP_ROW; row <= LIST_BOTTOM_ROW; ++row) {
      write_name(p.screen, row, column, p.v.find_record.name());
      ++count;
      // Searching ahead after each name means a full page returns true only when another name
      // already waits.
      if (find_file(p.files, p.error_prompt, 1, pattern, p.v.find_record, SearchScope::OrdinaryFiles) != 0)
        return false;
    }
  }
  return true;
}

void wait_for_key(Screen& screen, KeySource& keys) {
  hide_cursor(screen);
  std::uint8_t code = 0;
  read_key(keys, code);
}

void show_count(Popup& p, int count) {
  EditorState& e = p.v.editor;
  if (count == 0) {
    show_message(p, "No files found - press key to continue...");
  } else {
    // The names covered the list; without a match the window was never cleared and the status
    // alone is redrawn.
    e.redraw_flags |= redraw_list | redraw_status;
    // A host directory can hold more names than four digits count. The
    // digits by hand: a DOS resident has no room for a formatting library.
    char* text = p.v.text_buffer;
    char digits[10];
    int n = 0;
    for (unsigned value = static_cast<unsigned>(count); n == 0 || value != 0; value /= 10)
      digits[n++] = static_cast<char>('0' + value % 10);
    // The digits were stored lowest first: 120 gives 0, 2, 1 and is turned round here.
    for (int k = 0; k < n; ++k) text[k] = digits[n - 1 - k];
    text[n] = '\0';
    append_within(text, sizeof p.v.text_buffer, " files found - press key to continue...");
    show_message(p, text);
  }
  e.redraw_flags |= redraw_status;
}

}  // namespace

void dir_command(Popup& p) {
  char* pattern = p.v.text_buffer;
  copy_within(pattern, sizeof p.v.text_buffer, p.v.dir_pattern.data());
  // Any key but F3 skips the prompt and searches with the remembered pattern.
  if (p.v.editor.last_key == KEY_F3 &&
      read_prompt_entry(p, "DIR>", pattern, DIR_ENTRY_COLUMN) == ESC_CODE)
    return;
  if (pattern[0] == '\0') copy_within(pattern, sizeof p.v.text_buffer, "*.*");
  int count = 0;
  if (find_file(p.files, p.error_prompt, 0, pattern, p.v.find_record, SearchScope::OrdinaryFiles) == 0) {
    // Remembered only after a match, so a pattern that finds nothing leaves the earlier default.
    copy_within(p.v.dir_pattern.data(), FILE_NAME_BUFFER, pattern);
    while (show_page(p, pattern, count)) {
      show_message(p, " Press any key for more...");
      wait_for_key(p.screen, p.keys);
    }
  }
  show_count(p, count);
  wait_for_key(p.screen, p.keys);
}

}  // namespace velmo
