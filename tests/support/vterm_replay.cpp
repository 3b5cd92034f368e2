/*
 * Wraps a libvterm instance and records what it reports. Fed bytes change libvterm's screen, from
 * which cells and the cursor position are read on demand; cursor style, bells and scrolled-off
 * lines arrive through callbacks during the feed and are kept in members.
 */
#include "support/vterm_replay.h"

#include <stdexcept>

namespace velmo::testing {

VtermReplay::VtermReplay(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &VtermReplay::on_settermprop;
  callbacks_.bell = &VtermReplay::on_bell;
  callbacks_.sb_pushline = &VtermReplay::on_pushline;
  // Set before the reset, so that the cursor properties the reset announces reach this object.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen as well, which belongs to vterm_.
VtermReplay::~VtermReplay() { vterm_free(vterm_); }

// A sequence may be split between calls, as libvterm keeps its parser state.
void VtermReplay::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermReplay::resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  // Must follow vterm_set_size, which runs on_pushline before it returns.
  lines_scrolled_off_ = 0;  // libvterm's own shrinking pushes lines; only fed bytes count
  rows_ = rows;
  columns_ = columns;
}

ReplayCell VtermReplay::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw);
  ReplayCell cell;
  // Only the first code point is kept; combining marks are left out.
  cell.glyph = raw.chars[0];
  cell.foreground = raw.fg;
  cell.background = raw.bg;
  cell.blink = raw.attrs.blink != 0;
  cell.bold = raw.attrs.bold != 0;
  return cell;
}

std::string VtermReplay::row_text(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    char32_t glyph = cell(row, column).glyph;
    // Trailing blanks stay, so the text covers the full width of the row.
    text += utf8_of(glyph == 0 ? U' ' : glyph);
  }
  return text;
}

int VtermReplay::cursor_row() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row;
}

int VtermReplay::cursor_column() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col;
}

// Returns 1 for a property it stores and 0 for the rest.
int VtermReplay::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermReplay*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = value->boolean != 0; return 1;
    case VTERM_PROP_CURSORBLINK: self->cursor_blink_ = value->boolean != 0; return 1;
    case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = value->number; return 1;
    default: return 0;
  }
}

int VtermReplay::on_bell(void* user) {
  ++static_cast<VtermReplay*>(user)->bells_;
  return 1;
}

// Called once for each line, so counting the calls is enough; the cells are not kept.
int VtermReplay::on_pushline(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermReplay*>(user)->lines_scrolled_off_;
  return 1;
}

}  // namespace velmo::testing
