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

bool fits_list(TerminalSize size) {
  return size.rows >= SCREEN_ROWS && size.columns >= SCREEN_COLUMNS;
}

// Everything around the centred list, in black, by erasing rather than writing:
// nothing scrolls and nothing reaches the scrollback.
void blank_outside(FrameWriter& writer, TerminalSize size, int top, int left) {
  if (size.rows == SCREEN_ROWS && size.columns == SCREEN_COLUMNS) return;
  writer.set_attribute(BLACK_ON_BLACK);
  for (int row = 0; row < size.rows; ++row) {
    if (row < top || row >= top + SCREEN_ROWS) {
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

void Renderer::render_list(const Screen& screen, TerminalSize size, bool complete,
                           std::string& out) {
  const int top = (size.rows - SCREEN_ROWS) / 2;
  const int left = (size.columns - SCREEN_COLUMNS) / 2;
  CursorState wanted;
  wanted.shape = screen.cursor_shape;
  wanted.visible = !screen.cursor_hidden() && screen.hardware_row >= 0 &&
                   screen.hardware_column >= 0 && screen.hardware_column < SCREEN_COLUMNS;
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
    blank_outside(writer, size, top, left);
  } else {
    writer.begin_update(terminal_.row, terminal_.column, terminal_.attribute,
                        changed > SYNC_THRESHOLD);
  }
  for (int row = 0; row < SCREEN_ROWS; ++row) {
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
  char text[96];
  int length = std::snprintf(text, sizeof text,
                             "velmo needs a terminal of at least %dx%d (this one is %dx%d)",
                             SCREEN_COLUMNS, SCREEN_ROWS, size.columns, size.rows);
  length = std::clamp(length, 0, std::min<int>(size.columns, sizeof text - 1));

  FrameWriter writer(out, truecolor_, size);
  writer.begin_complete();
  writer.set_attribute(GREY_ON_BLACK);
  for (int row = 0; row < size.rows; ++row) {
    writer.move_to(row, 0);
    writer.erase_line();
  }
  writer.move_to(size.rows / 2, (size.columns - length) / 2);
  for (int k = 0; k < length; ++k) writer.put(std::string_view(&text[k], 1));
  writer.end();
  cursor_.visible = false;
  terminal_ = TerminalState{};
}

}  // namespace velmo
