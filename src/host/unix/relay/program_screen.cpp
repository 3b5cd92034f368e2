#include "host/unix/relay/program_screen.h"

#include <vterm.h>

#include <algorithm>
#include <vector>
#include <cstdint>

#include "host/unix/relay/scrolled_off.h"
#include "host/unix/relay/sgr.h"

// libvterm answers a status request that it does not know (DCS $ q ... ST)
// through a format whose string argument it never reads; the sanitizers'
// printf check does read it, and would stop velmo in a sanitized build. That
// check alone is left out.
extern "C" const char* __asan_default_options() { return "check_printf=0"; }

namespace velmo {

namespace {

constexpr std::size_t MAIN_TAIL_KEEP = 16 * 1024;
// Smaller pieces of output go through the pass as they are: the look for text
// that scrolls off pays only where there is a flood.
constexpr std::size_t DROP_SCROLLED_OFF_FROM = 16 * 1024;

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A right half of a wide character whose left half has gone (a deletion moved
// it to the first column) is a blank: libvterm marks it with U+FFFFFFFF and
// leaves whatever the cell held before after that mark.
bool blank(const VTermScreenCell& cell) {
  return cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1);
}

Pen pen_of_cell(const VTermScreenCell& cell) {
  Pen pen;
  pen.bold = cell.attrs.bold;
  pen.underline = cell.attrs.underline;
  pen.italic = cell.attrs.italic;
  pen.blink = cell.attrs.blink;
  pen.reverse = cell.attrs.reverse;
  pen.strike = cell.attrs.strike;
  pen.foreground = colour_of(cell.fg, true);
  pen.background = colour_of(cell.bg, false);
  return pen;
}

Pen pen_of_state(const VTermState* state) {
  VTermValue value;
  Pen pen;
  auto flag = [&](VTermAttr attr) {
    vterm_state_get_penattr(state, attr, &value);
    return value.boolean != 0;
  };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.italic = flag(VTERM_ATTR_ITALIC);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  pen.strike = flag(VTERM_ATTR_STRIKE);
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  pen.underline = value.number;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.foreground = colour_of(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.background = colour_of(value.color, false);
  return pen;
}

// libvterm takes four bytes of stack for every byte of a write still to be
// parsed each time it meets text, so a long write goes in pieces, each cut
// before an ASCII byte (never inside a character, never before a combining mark).
constexpr std::size_t WRITE_PIECE = 16 * 1024;

void write_in_pieces(VTerm* vterm, std::string_view text) {
  while (text.size() > WRITE_PIECE) {
    std::size_t cut = WRITE_PIECE;
    while (cut < text.size() && is_high(text[cut])) ++cut;
    vterm_input_write(vterm, text.data(), cut);
    text.remove_prefix(cut);
  }
  if (!text.empty()) vterm_input_write(vterm, text.data(), text.size());
}

// libvterm reads the ASCII that follows other characters in the same write as
// UTF-8, past the character set chosen with ESC ( (the line drawing of full-
// screen programs would show as letters), so such ASCII starts a write of its own.
void write_in_runs(VTerm* vterm, std::string_view text) {
  while (!text.empty()) {
    auto end = std::find_if(text.begin(), text.end(), is_high);
    end = std::find_if_not(end, text.end(), is_high);
    const auto length = static_cast<std::size_t>(end - text.begin());
    write_in_pieces(vterm, text.substr(0, length));
    text.remove_prefix(length);
  }
}

}  // namespace

ProgramScreen::ProgramScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  main_tail_.reserve(2 * MAIN_TAIL_KEEP);
}

ProgramScreen::~ProgramScreen() {
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void ProgramScreen::feed(std::string_view bytes) {
  // A flood of text on an emulated main screen: only its last screenful can
  // be seen, and only that is read further, before the pass rather than
  // after it, so that what scrolls off costs one look and no copy. A scroll
  // region would keep lines outside it from scrolling off. What is left out
  // is plain text, which nothing followed by the tracker depends on.
  if (main_emulated_ && bytes.size() >= DROP_SCROLLED_OFF_FROM && !tracker_.modes().has_scroll_region() &&
      drop_scrolled_off(bytes, rows_, condensed_flood_))
    bytes = condensed_flood_;
  if (!settled_ && start_output_whole_) {
    if (start_output_.size() + bytes.size() <= MAIN_TAIL_KEEP) start_output_.append(bytes);
    else start_output_whole_ = false;
  }
  chunk_ = bytes;
  chunk_done_ = 0;
  tracker_.feed(bytes, emulator_stage_);
  if (emulator_stage_ == nullptr) remember_main(bytes.substr(chunk_done_));
  flush_emulator();
  chunk_ = {};
}

void ProgramScreen::update_stage() {
  emulator_stage_ = vterm_ != nullptr && emulating() ? &emulator_input_ : nullptr;
}

void ProgramScreen::settle_terminal(bool keeps_main_screen, Position start_cursor) {
  if (settled_) return;
  settled_ = true;
  start_cursor_ = start_cursor;
  main_emulated_ = !keeps_main_screen;
  // A program that took the alternate screen before the answers came started it
  // from a guess of the cursor: it starts again, from all the output so far.
  const bool redo_alternate = tracker_.modes().alternate_screen && start_output_whole_;
  if (main_emulated_ || redo_alternate) start_emulator(start_output_whole_);
  start_output_.clear();
  start_output_.shrink_to_fit();
  update_stage();
}

void ProgramScreen::terminal_ignores_alternate_screen() {
  if (main_emulated_) return;
  main_emulated_ = true;
  // On the alternate screen the emulator runs already, from the main screen
  // it started over; on the main screen it starts from what is kept of it.
  if (!tracker_.modes().alternate_screen) start_emulator(false);
  update_stage();
}

void ProgramScreen::alternate_screen_changed(bool on, std::size_t offset) {
  if (main_emulated_) return;  // one screen, as on the terminal: nothing switches
  std::string_view part = chunk_.substr(chunk_done_, offset - chunk_done_);
  chunk_done_ = offset;
  // On the way back the switch itself still goes to the emulator, after this.
  if (on) {
    remember_main(part);  // ends with the switch itself, which the emulator then sees
    start_emulator(false);
  }
  update_stage();
}

// Output replayed into a fresh emulator goes through a pass of its own; a
// sequence that it ends inside is handed on whole by the tracker's pass,
// which goes on with it.
void ProgramScreen::write_emulator(std::string_view bytes) {
  OutputLexer replay;
  OutputStage unheeded;  // the tracker saw the replay's sequences when they came
  OutputStage* const input = &emulator_input_;
  replay.lex(bytes, unheeded, input);
  flush_emulator();
}

void ProgramScreen::flush_emulator() {
  if (vterm_ != nullptr) write_in_runs(vterm_, emulator_input_.end_write());
}

void ProgramScreen::write_last_character() const {
  if (vterm_ == nullptr) return;
  const std::string_view kept = emulator_input_.take_kept();
  if (!kept.empty()) write_in_runs(vterm_, kept);
}

void ProgramScreen::remember_main(std::string_view bytes) {
  if (bytes.size() >= MAIN_TAIL_KEEP) {
    main_tail_whole_ = main_tail_whole_ && main_tail_.empty() && bytes.size() == MAIN_TAIL_KEEP;
    main_tail_.assign(bytes.substr(bytes.size() - MAIN_TAIL_KEEP));
    return;
  }
  main_tail_.append(bytes);
  if (main_tail_.size() > 2 * MAIN_TAIL_KEEP) {
    main_tail_.erase(0, main_tail_.size() - MAIN_TAIL_KEEP);
    main_tail_whole_ = false;
  }
}

void ProgramScreen::start_emulator(bool from_start_output) {
  if (vterm_ != nullptr) vterm_free(vterm_);
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_screen_ = vterm_obtain_screen(vterm_);
  // A terminal without an alternate screen stays on its one screen.
  vterm_screen_enable_altscreen(vterm_screen_, main_emulated_ ? 0 : 1);
  vterm_screen_reset(vterm_screen_, 1);
  // libvterm loops forever on a repeat (CSI b) that comes before any character
  // since its reset; a blank printed where the cursor stays gives it one (such
  // a repeat then repeats blanks, where a terminal would repeat nothing).
  vterm_input_write(vterm_, " \r", 2);
  emulator_input_.reset(rows_, columns_);
  // Either all the output since the start (which switches screens where there
  // are two), or the main screen's, which the alternate screen starts from.
  if (from_start_output) replay_into_emulator(start_output_, true);
  else replay_into_emulator(main_tail_, main_tail_whole_);
}

// Output since velmo started goes on from where the cursor was then; a tail of
// it starts at a line boundary, so that it does not begin inside a sequence,
// wherever the cursor is.
void ProgramScreen::replay_into_emulator(std::string_view output, bool from_start) {
  if (from_start) {
    replay_preamble();
    const std::string home = "\x1b[" + std::to_string(start_cursor_.row + 1) + ";" +
                             std::to_string(start_cursor_.column + 1) + "H";
    vterm_input_write(vterm_, home.data(), home.size());
  } else if (std::size_t newline = output.find('\n'); newline != std::string_view::npos) {
    output = output.substr(newline + 1);
  }
  write_emulator(output);
}

// The preamble's lines end on the row above the start's cursor; those that
// scrolled off the top before the start are left out.
void ProgramScreen::replay_preamble() {
  std::vector<std::string_view> lines;
  std::string_view rest = preamble_;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  const int first = std::max(0, static_cast<int>(lines.size()) - start_cursor_.row);
  for (int k = first; k < static_cast<int>(lines.size()); ++k) {
    const int row = start_cursor_.row - static_cast<int>(lines.size()) + k;
    std::string line = "\x1b[" + std::to_string(row + 1) + "H";
    line += lines[static_cast<std::size_t>(k)];
    write_emulator(line);
  }
  write_last_character();  // before the start's cursor is set, not after it
}

void ProgramScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  write_last_character();  // it came at the old size
  tracker_.window_resized();
  if (vterm_ != nullptr) {
    vterm_set_size(vterm_, rows, columns);
    scroll_whole_screen();
  }
  emulator_input_.resized(rows, columns);  // and what the new size does to the rest is libvterm's business
}

// A terminal scrolls the whole screen again after a resize, as the tracker
// has it; libvterm keeps the old region, which may now end past the screen,
// and then writes outside its grid. Setting the region homes the cursor,
// which goes back where it was.
void ProgramScreen::scroll_whole_screen() {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  // libvterm may even leave the cursor above the screen when it shrinks.
  const std::string reset = "\x1b[r\x1b[" + std::to_string(std::clamp(cursor.row, 0, rows_ - 1) + 1) + ";" +
                            std::to_string(std::clamp(cursor.col, 0, columns_ - 1) + 1) + "H";
  vterm_input_write(vterm_, reset.data(), reset.size());
}

void ProgramScreen::append_alternate_redraw(std::string& out) const {
  write_last_character();
  out += "\x1b[0m";
  Pen current;
  bool have_pen = false;
  for (int row = 0; row < rows_; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + "H";
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      if (vterm_screen_ != nullptr) vterm_screen_get_cell(vterm_screen_, {row, column}, &cell);
      if (vterm_screen_ != nullptr && cell.width == 0) continue;  // right half of a wide glyph
      Pen pen = vterm_screen_ != nullptr ? pen_of_cell(cell) : Pen{};
      if (!have_pen || !(pen == current)) {
        append_sgr(out, pen);
        current = pen;
        have_pen = true;
      }
      if (vterm_screen_ == nullptr || blank(cell)) {
        out.push_back(' ');
      } else {
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k)
          append_utf8(out, cell.chars[k]);
      }
      if (cell.width == 2) ++column;
    }
  }
  if (vterm_ == nullptr) {
    out += "\x1b[H\x1b[0m";
    return;
  }
  VTermState* state = vterm_obtain_state(vterm_);
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  out += "\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.col + 1) + "H";
  append_sgr(out, pen_of_state(state));
}

ProgramScreen::Position ProgramScreen::cursor_position() const {
  if (vterm_ == nullptr) return {};
  write_last_character();
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  return {cursor.row, cursor.col};
}

std::string ProgramScreen::alternate_row_text(int row) const {
  write_last_character();
  std::string text;
  if (vterm_screen_ == nullptr) return text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_screen_, {row, column}, &cell);
    if (cell.width == 0) continue;
    if (blank(cell)) text.push_back(' ');
    else
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k)
        append_utf8(text, cell.chars[k]);
  }
  return text;
}

}  // namespace velmo
