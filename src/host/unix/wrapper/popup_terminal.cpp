#include "host/unix/wrapper/popup_terminal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "host/unix/relay/drawing_modes.h"
#include "host/unix/terminal/terminfo_entry.h"

namespace velmo {

namespace {

std::string decset(int mode, bool on) {
  return "\x1b[?" + std::to_string(mode) + (on ? "h" : "l");
}

// Ends whatever sequence or string the terminal is inside without carrying it
// out: CAN abandons any of them on libvterm and DEC-style parsers; the ST after
// it ends a string on a terminal that ignores CAN there, and is nothing on one
// that is back in plain text. Only sent where the output is inside one: some
// terminals (zutty) draw CAN as a glyph.
constexpr char CANCEL_SEQUENCE[] = "\x18\x1b\\";

// DECRQM of 1049, then DA1, whose answer ends the wait.
constexpr char ALTERNATE_SCREEN_QUESTION[] = "\x1b[?1049$p\x1b[c";
constexpr int ALTERNATE_ANSWER_WAIT_MS = 300;

// xterm's modifyOtherKeys back: COMMAND's level, or without a parameter the
// terminal's own configured one (a parameter 0 would lose it).
std::string modify_other_keys(int level) {
  return level == 0 ? "\x1b[>4m" : "\x1b[>4;" + std::to_string(level) + "m";
}

std::string terminfo_string(const std::optional<TerminfoEntry>& entry, int index) {
  if (!entry) return "";
  const std::optional<std::string_view> text = entry->string_capability(index);
  return text ? std::string(*text) : "";
}

}  // namespace

PopupTerminal::PopupTerminal(TerminalInput& input, ProgramRelay& relay, EventPump& pump,
                             TerminalSize size)
    : input_(input),
      relay_(relay),
      pump_(pump),
      renderer_(truecolor_from_environment(std::getenv("COLORTERM"))),
      size_(size) {
  frame_.reserve(16 * 1024);
  const std::optional<TerminfoEntry> entry = TerminfoEntry::load(std::getenv("TERM"));
  keypad_transmit_ = terminfo_string(entry, TERMINFO_KEYPAD_XMIT);
  keypad_local_ = terminfo_string(entry, TERMINFO_KEYPAD_LOCAL);
  // The entry's reset of the cursor style, where it speaks for the terminal itself.
  if (entry && !in_gnu_screen(std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX")))
    if (const std::optional<std::string_view> reset = entry->extended_string("Se"))
      cursor_style_back_ = *reset;
}

void PopupTerminal::note_window(int rows, int columns) {
  if (rows <= size_.rows && columns <= size_.columns) {
    renderer_.set_note("");
    return;
  }
  renderer_.set_note("velmo uses the top left " + std::to_string(size_.columns) + "x" +
                     std::to_string(size_.rows) + " of this " + std::to_string(columns) + "x" +
                     std::to_string(rows) + " window");
}

void PopupTerminal::learn_terminal(const TerminalReport& report) {
  if (report.cursor_style) cursor_style_back_ = "\x1b[" + std::to_string(*report.cursor_style) + " q";
}

// The modes the pop-up set for itself, back as COMMAND had them: the keypad
// (after the entry's keypad local, which resets cursor keys too), reverse
// video, the keyboard, and the cursor's style and visibility.
std::string PopupTerminal::modes_back(const CommandModes& modes) const {
  std::string out;
  if (!keypad_transmit_.empty()) {
    out += keypad_local_;
    if (modes.application_cursor_keys) out += decset(1, true);
    if (modes.application_keypad) out += "\x1b=";
  }
  if (modes.reverse_video) out += decset(5, true);
  out += modify_other_keys(modes.modify_other_keys);
  out += modes.cursor_style != 0 ? "\x1b[" + std::to_string(modes.cursor_style) + " q"
                                 : cursor_style_back_;
  return out + decset(25, modes.cursor_visible);
}

KeyStroke PopupTerminal::next_key() {
  KeyStroke key;
  while (!take_key(key, true)) {
    if (pump_.ending()) throw TerminalGone{};
    flush_frame();
    pump_.pump(input_.timeout_ms());
  }
  return key;
}

// PRINT looks between lines: a look takes what the terminal has sent and never
// waits, so that a printout runs at the printer's pace.
KeyStroke PopupTerminal::peek_key() {
  KeyStroke key;
  if (take_key(key, false)) return key;
  if (pump_.ending()) throw TerminalGone{};
  flush_frame();
  pump_.pump(0);
  if (pump_.ending()) throw TerminalGone{};
  return take_key(key, false) ? key : KeyStroke{};
}

// A message that waits for a key sleeps in the pump until one comes (or the
// lone Esc's wait ends, or the caller's deadline): no wake-up of its own.
KeyStroke PopupTerminal::peek_key_within(int max_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(max_ms, 0));
  KeyStroke key;
  for (;;) {
    if (take_key(key, false)) return key;
    if (pump_.ending()) throw TerminalGone{};
    flush_frame();
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return KeyStroke{};
    int wait = static_cast<int>(left);
    int escape_wait = input_.timeout_ms();
    pump_.pump(escape_wait >= 0 ? std::min(escape_wait, wait) : wait);
  }
}

// An answer taken out of the input hands back the keys held behind it.
bool PopupTerminal::take_key(KeyStroke& key, bool consume) {
  check_alternate_screen(false);
  return input_.popup_key(key, consume);
}

void PopupTerminal::flush_frame() {
  frame_.clear();
  renderer_.render(screen_, size_, frame_);
  if (!frame_.empty()) relay_.exclusive_terminal([&] { relay_.write_terminal(frame_); });
}

void PopupTerminal::end_kept_output() {
  if (!output_kept_) return;
  relay_.exclusive([&] {
    relay_.output().resume_output([&](std::string_view kept, bool) { relay_.write_terminal(kept); });
  });
  output_kept_ = false;
}

// The pop-up takes the terminal: its own alternate screen over a shell, so that
// the terminal itself keeps the shell's screen and scrollback untouched; and keys
// that tell Ctrl-Enter, Ctrl-Bksp and Esc apart. Output that stopped inside a
// string or a sequence would swallow the pop-up's frames, so that is ended
// first, and started again on close.
void PopupTerminal::save_interrupted() {
  if (saved_) return;
  saved_ = true;
  relay_.exclusive([&] {
    modes_at_open_ = relay_.screen().modes();
    open_at_open_ = relay_.screen().open_sequence();
    // A terminal without an alternate screen gets the main screen repainted instead.
    own_alternate_screen_ =
        !modes_at_open_.alternate_screen && !relay_.screen().emulates_main_screen();
    relay_.output().keep_output();
    output_kept_ = true;
    std::string out = open_at_open_.empty() ? "" : CANCEL_SEQUENCE;
    if (own_alternate_screen_) out += decset(1049, true);
    // A terminal may say it has an alternate screen and ignore the switch
    // (xterm with titeInhibit): asked again, it tells. Once it has said the
    // switch took, it is not asked again.
    if (own_alternate_screen_ && !alternate_screen_works_) {
      out += ALTERNATE_SCREEN_QUESTION;
      input_.await_terminal_report(ALTERNATE_ANSWER_WAIT_MS);
      asking_alternate_ = true;
    }
    out += "\x1b[>1u\x1b[>4;2m" + drawing_modes_reset() + keypad_transmit_;
    if (modes_at_open_.reverse_video) out += decset(5, false);
    relay_.write_terminal(out);
  });
  renderer_.invalidate();
}

// The answer says "reset" where the switch was ignored: the pop-up then drew
// over the main screen, which is repainted on close like a terminal's without
// an alternate screen.
void PopupTerminal::check_alternate_screen(bool now) {
  if (!asking_alternate_) return;
  const std::optional<TerminalReport> report = input_.take_terminal_report(now);
  if (!report) return;
  asking_alternate_ = false;
  if (report->alternate_screen_mode != 2) {
    alternate_screen_works_ = report->answered;
    return;
  }
  relay_.exclusive([&] { relay_.screen().terminal_ignores_alternate_screen(); });
  own_alternate_screen_ = false;
}

// Puts back what COMMAND had: the keyboard modes, cursor and screen as the pop-up
// found them, then whatever COMMAND wrote meanwhile, replayed byte for byte where
// it was kept whole, or repainted from the emulated screen. A sequence or string
// left unfinished is started again on the terminal (as it was at the opening,
// before a replay; as it is now, after a repaint), so that COMMAND's next bytes
// finish it as they would have without the pop-up.
void PopupTerminal::restore_interrupted() {
  if (!saved_) return;
  check_alternate_screen(true);
  saved_ = false;
  relay_.exclusive([&] {
    relay_.output().resume_output([&](std::string_view kept, bool cut) { restore_with(kept, cut); });
    output_kept_ = false;
  });
}

// The replay goes out as it was kept, after the modes, without a copy of its own.
void PopupTerminal::restore_with(std::string_view kept, bool cut) {
  ProgramScreen& command = relay_.screen();
  const CommandModes& now = command.modes();
  std::string out = "\x1b[<u\x1b[0m";
  bool still_alternate = now.alternate_screen;
  const bool one_screen = command.emulates_main_screen();
  bool repaint = one_screen ||
                 (own_alternate_screen_ ? (cut && still_alternate) : still_alternate);
  // a cut replay may have lost COMMAND's own switch back
  bool leave_alternate = !one_screen && (own_alternate_screen_ || (cut && !still_alternate));
  // Leaving the alternate screen puts the cursor back, after the modes that move it.
  if (leave_alternate && !repaint) out += drawing_modes_back(cut ? now : modes_at_open_);
  if (leave_alternate) out += decset(1049, false);
  if (repaint) {
    if (own_alternate_screen_) out += decset(1049, true) + drawing_modes_reset();
    if (now.kitty_flags() != 0) out += "\x1b[=" + std::to_string(now.kitty_flags()) + ";1u";
    out += modes_back(now);
    command.append_alternate_redraw(out);
    const ProgramScreen::Position cursor = command.cursor_position();
    out += drawing_modes_back_at(now, cursor.row, cursor.column);
    out += command.open_sequence();
  } else {
    out += modes_back(modes_at_open_);
    if (!leave_alternate) out += drawing_modes_back(modes_at_open_);
    std::string_view replay = kept;
    if (cut) {
      std::size_t newline = replay.find('\n');
      if (newline != std::string_view::npos) replay.remove_prefix(newline + 1);
    } else {
      out += open_at_open_;  // what was kept continues it
    }
    relay_.write_terminal(out);
    relay_.write_terminal(replay);
    return;
  }
  relay_.write_terminal(out);
}

}  // namespace velmo
