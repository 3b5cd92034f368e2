// A terminal emulated by libvterm, to judge what bytes written to a terminal do:
// feed them in, then read the cells, the cursor, bells and scrolled-off lines.
#pragma once

#include "support/utf8_text.h"

#include <string>
#include <string_view>

#include <vterm.h>

namespace velmo::testing {

struct ReplayCell {
  char32_t glyph = 0;  // 0 for a cell never written or erased
  VTermColor foreground{};
  VTermColor background{};
  bool blink = false;
  bool bold = false;
};

class VtermReplay {
 public:
  VtermReplay(int rows, int columns);
  ~VtermReplay();
  VtermReplay(const VtermReplay&) = delete;
  VtermReplay& operator=(const VtermReplay&) = delete;

  void feed(std::string_view bytes);
  // As a terminal window does when dragged: the cells that still fit stay.
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  ReplayCell cell(int row, int column) const;
  // The row's glyphs as UTF-8, blanks and never-written cells as spaces.
  std::string row_text(int row) const;

  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_blink() const { return cursor_blink_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int bells() const { return bells_; }
  // Lines the fed bytes pushed into the scrollback since creation or the last resize.
  int lines_scrolled_off() const { return lines_scrolled_off_; }

 private:
  static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
  static int on_bell(void* user);
  static int on_pushline(int columns, const VTermScreenCell* cells, void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};  // libvterm keeps the pointer
  int rows_;
  int columns_;
  bool cursor_visible_ = true;
  bool cursor_blink_ = false;
  int cursor_shape_ = 0;
  int bells_ = 0;
  int lines_scrolled_off_ = 0;
};

}  // namespace velmo::testing
