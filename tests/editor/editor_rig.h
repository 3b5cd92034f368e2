// The editor after a first pop-up, driven one key at a time through the key
// loop's own turn (handle_next_key), with a list of recognisable tasks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "popup_rig.h"
#include "support/screen_text.h"
#include "task_fixture.h"

namespace velmo::testing {

// Keys by name, as the BIOS delivers them.
inline constexpr KeyStroke CTRL_C{0x03, 0x2E};
inline constexpr KeyStroke CTRL_ENTER{0x0A, 0x1C};
inline constexpr KeyStroke CTRL_BKSP{0x7F, 0x0E};
inline constexpr KeyStroke BKSP{0x08, 0x0E};
inline constexpr KeyStroke TAB{0x09, 0x0F};
inline constexpr KeyStroke SHIFT_TAB{0x00, 0x0F};
inline constexpr KeyStroke UP{0, 0x48}, DOWN{0, 0x50}, LEFT{0, 0x4B}, RIGHT{0, 0x4D};
inline constexpr KeyStroke PGUP{0, 0x49}, PGDN{0, 0x51}, CTRL_PGUP{0, 0x84}, CTRL_PGDN{0, 0x76};
inline constexpr KeyStroke HOME{0, 0x47}, END{0, 0x4F}, CTRL_HOME{0, 0x77}, CTRL_END{0, 0x75};
inline constexpr KeyStroke INS{0, 0x52}, DEL{0, 0x53};
inline constexpr KeyStroke ALT_T{0, 0x14};
inline constexpr KeyStroke F(int n) { return KeyStroke{0, static_cast<std::uint8_t>(0x3A + n)}; }
inline constexpr KeyStroke SHIFT_F(int n) {
  return KeyStroke{0, static_cast<std::uint8_t>(0x53 + n)};
}

struct EditorRig : PopupRig {
  // A first pop-up opened on `tasks` tasks (fill_tasks), the cursor at the start
  // of the first description.
  explicit EditorRig(int tasks = 1) {
    start_popup(popup);
    if (tasks > 1) {
      fill_tasks(editor(), tasks);
      redraw();
    }
  }

  void redraw() {
    editor().redraw_flags = redraw_list | redraw_status;
    refresh_step(popup);
  }

  // Puts the cursor on a display position and screen row, the window following.
  void place(int position, int row, int field = 3, int column = 15) {
    EditorState& e = editor();
    e.current_task = position;
    e.cursor_row = row;
    e.current_field = field;
    e.cursor_column = column;
    redraw();
  }

  // One key through the key loop; the keys a handler reads itself (answers,
  // the colour line) go first.
  void press(KeyStroke key, std::initializer_list<KeyStroke> answers = {}) {
    keys.script.push(key);
    for (KeyStroke answer : answers) keys.script.push(answer);
    handle_next_key(popup);
  }
  void type(const char* text) {
    for (; *text != '\0'; ++text) press(ascii_key(*text));
  }

  int beeps() const { return screen.pending_beeps; }
  std::string description(int position) const {
    return std::string(v->editor.task_at(position).text(DESCRIPTION_OFFSET), DESCRIPTION_LENGTH);
  }
  // The fill_tasks number of the task at each display position, in order.
  std::string description_order() const {
    std::string out;
    for (int position = 0; position < v->editor.task_count; ++position)
      out += std::to_string(std::atoi(description(position).c_str() + 12)) + " ";
    return out;
  }
  std::string text_of(int position, int offset) const {
    return v->editor.task_at(position).text(offset);
  }
};

// task_order names every row of the table exactly once.
inline bool order_is_permutation(const EditorState& e) {
  std::array<bool, TABLE_ROWS> seen{};
  for (std::int16_t row : e.task_order) {
    if (row < 0 || row >= TABLE_ROWS || seen[row]) return false;
    seen[row] = true;
  }
  return true;
}

// What the list window would show if it were drawn afresh from the state.
inline Screen redrawn_window(const VelmoState& v, const Screen& shown) {
  Screen screen = shown;
  ScriptedKeys no_keys;
  FixedClock clock;
  FakeKernel kernel;
  if (v.editor.editor_mode != MARKING) {  // drawing alone, without a copy of the state
    Popup same(const_cast<VelmoState&>(v), screen, no_keys, clock, kernel, editor_hooks());
    redraw_list_window(same.screen, same.v);
    return screen;
  }
  auto state = std::make_unique<VelmoState>(v);
  Popup copy(*state, screen, no_keys, clock, kernel, editor_hooks());
  state->editor.redraw_flags = redraw_list;
  refresh_step(copy);
  return screen;
}

// Rows 5-19 as drawn incrementally equal a fresh drawing; "" when they do.
inline std::string window_difference(const VelmoState& v, const Screen& shown) {
  const Screen fresh = redrawn_window(v, shown);
  for (int row = LIST_TOP_ROW; row <= LIST_BOTTOM_ROW; ++row)
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
      if (!(fresh.at(row, column) == shown.at(row, column)))
        return "row " + std::to_string(row) + " column " + std::to_string(column) +
               " differs from a fresh drawing:\n  shown " + row_text(shown, row) +
               "\n  fresh " + row_text(fresh, row) + "\n";
  return "";
}

inline std::string window_difference(const PopupRig& rig) {
  return window_difference(*rig.v, rig.screen);
}

}  // namespace velmo::testing
