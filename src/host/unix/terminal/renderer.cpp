#include "host/unix/terminal/renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/cp437.h"

namespace velmo {

namespace {

constexpr std::string_view SYNC_BEGIN = "\x1b[?2026h";
constexpr std::string_view SYNC_END = "\x1b[?2026l";
constexpr std::string_view CURSOR_HIDE = "\x1b[?25l";
constexpr std::string_view CURSOR_SHOW = "\x1b[?25h";
constexpr std::string_view SGR_RESET = "\x1b[0m";
// Blinking shapes, as the PC's hardware cursor always blinks.
constexpr std::string_view CURSOR_BLOCK = "\x1b[1 q";
constexpr std::string_view CURSOR_UNDERLINE = "\x1b[3 q";

constexpr std::uint8_t BLACK_ON_BLACK = 0x00;
constexpr std::uint8_t GREY_ON_BLACK = 0x07;

// CGA colour number to the ANSI colour of the same hue (red and blue swap places).
constexpr std::uint8_t CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  std::uint8_t red, green, blue;
};
constexpr Rgb CGA_PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A complete 80x25 frame of box drawing and text stays near 4 KB; the rest is slack
// for colour changes and the rows of a larger terminal.
constexpr std::size_t COMPLETE_FRAME_RESERVE = 8192;
// An update of more cells than this (a scroll, a redrawn list) is sent as one
// synchronized piece; a typed character is not worth the brackets.
constexpr int SYNC_THRESHOLD = 80;

void append_number(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

// Terminal coordinates are 0-based here, 1-based on the wire.
void append_cursor_position(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, column + 1);
  out += 'H';
}

void append_rgb(std::string& out, std::string_view prefix, Rgb colour) {
  out += prefix;
  append_number(out, colour.red);
  out += ';';
  append_number(out, colour.green);
  out += ';';
  append_number(out, colour.blue);
}

// Emits one frame's cells and erasures, skipping cursor moves to where the
// cursor already is and attributes equal to the last one sent.
class FrameWriter {
 public:
  FrameWriter(std::string& out, bool truecolor, TerminalSize size)
      : out_(out), truecolor_(truecolor), size_(size) {}

  // A complete frame trusts nothing about the terminal's cursor or pen.
  void begin_complete() {
    out_ += SYNC_BEGIN;
    out_ += CURSOR_HIDE;
    out_ += SGR_RESET;
    synchronized_ = true;
  }
  // An update goes on from where the last frame left the cursor and the pen.
  void begin_update(int row, int column, int attribute, bool synchronized) {
    row_ = row;
    column_ = column;
    attribute_ = attribute;
    if (attribute_ < 0) out_ += SGR_RESET;
    if (synchronized) out_ += SYNC_BEGIN;
    synchronized_ = synchronized;
  }
  void end() {
    if (synchronized_) out_ += SYNC_END;
  }
  int row() const { return row_; }
  int column() const { return column_; }
  int attribute() const { return attribute_; }

  void move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    append_cursor_position(out_, row, column);
    row_ = row;
    column_ = column;
  }

  void set_attribute(std::uint8_t attribute) {
    if (attribute == attribute_) return;
    const bool fresh = attribute_ < 0;  // just after SGR 0: default colours, no blink
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const bool blink = (attribute & 0x80) != 0;
    const bool was_blinking = !fresh && (attribute_ & 0x80) != 0;
    out_ += "\x1b[";
    bool first = true;
    auto separate = [&] {
      if (!first) out_ += ';';
      first = false;
    };
    if (fresh || foreground != (attribute_ & 0x0F)) {
      separate();
      append_foreground(foreground);
    }
    if (fresh || background != ((attribute_ >> 4) & 0x07)) {
      separate();
      append_background(background);
    }
    if (blink != was_blinking) {
      separate();
      out_ += blink ? "5" : "25";
    }
    out_ += 'm';
    attribute_ = attribute;
  }

  // One glyph, one column wide. After the last column the terminal waits to
  // wrap; the next write must reposition first, so nothing ever scrolls.
  void put(std::string_view glyph) {
    out_ += glyph;
    if (++column_ >= size_.columns) row_ = column_ = -1;
  }

  void erase_line() { out_ += "\x1b[2K"; }
  void erase_to_start() { out_ += "\x1b[1K"; }
  void erase_to_end() { out_ += "\x1b[K"; }

 private:
  void append_foreground(int colour) {
    if (truecolor_) return append_rgb(out_, "38;2;", CGA_PALETTE[colour]);
    append_number(out_, (colour & 0x08 ? 90 : 30) + CGA_TO_ANSI[colour & 0x07]);
  }
  void append_background(int colour) {
    if (truecolor_) return append_rgb(out_, "48;2;", CGA_PALETTE[colour]);
    append_number(out_, 40 + CGA_TO_ANSI[colour]);
  }

  std::string& out_;
  bool truecolor_;
  TerminalSize size_;
  int row_ = -1;  // -1: unknown
  int column_ = -1;
  int attribute_ = -1;  // -1: the state SGR 0 leaves
  bool synchronized_ = false;
};

int changed_cells(const Screen& screen, const std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS>& sent) {
  int count = 0;
  for (std::size_t k = 0; k < sent.size(); ++k) count += screen.cells[k] == sent[k] ? 0 : 1;
  return count;
}

// A terminal one row short of the screen, the default size of most terminal
// emulators, shows all of it but one row (see screen_rows_shown).
constexpr int FEWEST_ROWS = SCREEN_ROWS - 1;

bool fits_list(TerminalSize size) {
  return size.rows >= FEWEST_ROWS && size.columns >= SCREEN_COLUMNS;
}

// The glyphs of a frame's lower edge in code page 437: corners, lines and the
// junctions of the lines that end on it.
bool lower_edge_glyph(std::uint8_t character) {
  switch (character) {
    case 0x20: case 0xC0: case 0xC1: case 0xC4: case 0xD9:  // blank, single lines
    case 0xC8: case 0xBC: case 0xCA: case 0xCD: case 0xCF:  // double lines
    case 0xD0: case 0xD3: case 0xBD: case 0xD4: case 0xBE:  // mixed
      return true;
    default:
      return false;
  }
}

bool last_row_is_lower_edge(const Screen& screen) {
  for (int column = 0; column < SCREEN_COLUMNS; ++column)
    if (!lower_edge_glyph(screen.at(SCREEN_ROWS - 1, column).character)) return false;
  return true;
}

// Everything around the centred list, in black, by erasing rather than writing:
// nothing scrolls and nothing reaches the scrollback. The list takes `shown`
// rows from terminal row `top`.
void blank_outside(FrameWriter& writer, TerminalSize size, int top, int left, int shown) {
  if (size.rows == shown && size.columns == SCREEN_COLUMNS) return;
  writer.set_attribute(BLACK_ON_BLACK);
  for (int row = 0; row < size.rows; ++row) {
    if (row < top || row >= top + shown) {
      writer.move_to(row, 0);
      writer.erase_line();
      continue;
    }
    if (left > 0) {
      writer.move_to(row, left - 1);
      writer.erase_to_start();
    }
    if (left + SCREEN_COLUMNS < size.columns) {
      writer.move_to(row, left + SCREEN_COLUMNS);
      writer.erase_to_end();
    }
  }
}

}  // namespace

bool truecolor_from_environment(const char* colorterm) {
  return colorterm != nullptr &&
         (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

Renderer::Renderer(bool truecolor) : truecolor_(truecolor) {}

void Renderer::invalidate() {
  shown_ = Shown::Nothing;
  terminal_ = TerminalState{};
}

void Renderer::render(Screen& screen, TerminalSize size, std::string& out) {
  const bool resized = !(size == size_);
  size_ = size;
  if (size.rows <= 0 || size.columns <= 0) {
    shown_ = Shown::Nothing;  // no usable terminal yet; draw afresh once there is
  } else if (fits_list(size)) {
    render_list(screen, size, resized || shown_ != Shown::List, out);
    shown_ = Shown::List;
  } else {
    if (resized || shown_ != Shown::Notice) render_notice(size, out);
    shown_ = Shown::Notice;
  }
  if (screen.pending_beeps > 0) out.append(static_cast<std::size_t>(screen.pending_beeps), '\a');
  screen.pending_beeps = 0;
}

// On a terminal of 24 rows the screen's last row is left out where it holds
// nothing but the lower edge of the frame (the list, the help and the boxes
// that reach it); else the first row is, which holds the list's upper edge.
void Renderer::screen_rows_shown(const Screen& screen, TerminalSize size, int& first, int& count) {
  count = std::min(size.rows, SCREEN_ROWS);
  first = count == SCREEN_ROWS || last_row_is_lower_edge(screen) ? 0 : SCREEN_ROWS - count;
}

void Renderer::render_list(const Screen& screen, TerminalSize size, bool complete,
                           std::string& out) {
  int first = 0, shown = SCREEN_ROWS;
  screen_rows_shown(screen, size, first, shown);
  if (first != first_row_) complete = true;  // every row lands elsewhere
  first_row_ = first;
  // The terminal row of the screen's row 0 (off the top where that row is left out).
  const int top = (size.rows - shown) / 2 - first;
  const int left = (size.columns - SCREEN_COLUMNS) / 2;
  CursorState wanted;
  wanted.shape = screen.cursor_shape;
  wanted.visible = !screen.cursor_hidden() && screen.hardware_row >= 0 &&
                   screen.hardware_column >= 0 && screen.hardware_column < SCREEN_COLUMNS;
  wanted.visible = wanted.visible && screen.hardware_row >= first &&
                   screen.hardware_row < first + shown;
  if (wanted.visible) {
    wanted.row = screen.hardware_row;
    wanted.column = screen.hardware_column;
  }

  const int changed = complete ? 0 : changed_cells(screen, sent_);
  if (!complete && changed == 0) {
    send_cursor(wanted, top, left, false, out);
    return;
  }
  if (complete) out.reserve(out.size() + COMPLETE_FRAME_RESERVE);

  FrameWriter writer(out, truecolor_, size);
  if (complete) {
    writer.begin_complete();
    cursor_.visible = false;  // hidden by the frame's start
    blank_outside(writer, size, top + first, left, shown);
    const int note_row = top + first + shown;
    if (!note_.empty() && note_row < size.rows && static_cast<int>(note_.size()) <= size.columns) {
      writer.set_attribute(GREY_ON_BLACK);
      writer.move_to(note_row, (size.columns - static_cast<int>(note_.size())) / 2);
      for (const char& c : note_) writer.put(std::string_view(&c, 1));
    }
  } else {
    writer.begin_update(terminal_.row, terminal_.column, terminal_.attribute,
                        changed > SYNC_THRESHOLD);
  }
  for (int row = first; row < first + shown; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = screen.at(row, column);
      Cell& sent = sent_[row * SCREEN_COLUMNS + column];
      if (!complete && cell == sent) continue;
      writer.move_to(top + row, left + column);
      writer.set_attribute(cell.attribute);
      writer.put(cp437_to_utf8(cell.character));
      sent = cell;
    }
  }
  terminal_ = {writer.row(), writer.column(), writer.attribute()};
  send_cursor(wanted, top, left, complete, out);
  writer.end();
}

// The cursor goes where it is wanted, with as little as the terminal needs: no
// move when the last glyph written left it there.
void Renderer::send_cursor(const CursorState& wanted, int top, int left, bool force_shape,
                           std::string& out) {
  if (force_shape || wanted.shape != cursor_.shape)
    out += wanted.shape == CursorShape::Insert ? CURSOR_BLOCK : CURSOR_UNDERLINE;
  if (wanted.visible) {
    const int row = top + wanted.row;
    const int column = left + wanted.column;
    if (terminal_.row != row || terminal_.column != column) {
      append_cursor_position(out, row, column);
      terminal_.row = row;
      terminal_.column = column;
    }
  }
  if (wanted.visible && !cursor_.visible) out += CURSOR_SHOW;
  if (!wanted.visible && cursor_.visible) out += CURSOR_HIDE;
  cursor_ = wanted;
}

// In place of the list, which stays untouched in the Screen until the terminal
// is large enough again.
void Renderer::render_notice(TerminalSize size, std::string& out) {
  // The size wanted, and on a line of its own where both do not fit on one,
  // the size there is.
  char wanted[64], actual[40];
  std::snprintf(wanted, sizeof wanted, "velmo needs a terminal of at least %dx%d", SCREEN_COLUMNS,
                FEWEST_ROWS);
  std::snprintf(actual, sizeof actual, "(this one is %dx%d)", size.columns, size.rows);
  std::string lines[2] = {std::string(wanted) + " " + actual, ""};
  if (static_cast<int>(lines[0].size()) > size.columns) lines[0] = wanted, lines[1] = actual;

  FrameWriter writer(out, truecolor_, size);
  writer.begin_complete();
  writer.set_attribute(GREY_ON_BLACK);
  for (int row = 0; row < size.rows; ++row) {
    writer.move_to(row, 0);
    writer.erase_line();
  }
  for (int k = 0; k < 2 && size.rows / 2 + k < size.rows; ++k) {
    const int length = std::min<int>(size.columns, static_cast<int>(lines[k].size()));
    if (length == 0) continue;
    writer.move_to(size.rows / 2 + k, (size.columns - length) / 2);
    for (int n = 0; n < length; ++n) writer.put(std::string_view(&lines[k][n], 1));
  }
  writer.end();
  cursor_.visible = false;
  terminal_ = TerminalState{};
}

}  // namespace velmo
