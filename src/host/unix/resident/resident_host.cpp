#include "host/unix/resident/resident_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "commands/commands.h"
#include "host/unix/host_printer.h"
#include "host/unix/relay/hotkey_encoder.h"
#include "host/unix/relay/terminal_reset.h"
#include "host/unix/resident/crash_restore.h"
#include "host/unix/resident/foreground_directory.h"
#include "host/unix/resident/pty_session.h"
#include "host/unix/resident/signals.h"
#include "host/unix/system_clock.h"
#include "resident/error_box.h"

namespace velmo {

namespace {

constexpr int ESCAPE_TIMEOUT_MS = 10;
constexpr int PEEK_WAIT_MS = 1;
// After COMMAND has ended, its last output is waited for this long at most (a
// background job may keep the terminal open for ever).
constexpr int LAST_OUTPUT_WAIT_MS = 500;
// A COMMAND that ignores its hang-up (and the end of its input) is waited for
// this long; then velmo ends without it.
constexpr int HANG_UP_WAIT_MS = 2000;
constexpr int HANG_UP_POLL_MS = 10;

const int TERMINAL_IN = STDIN_FILENO;
const int TERMINAL_OUT = STDOUT_FILENO;

std::string decset(int mode, bool on) {
  return "\x1b[?" + std::to_string(mode) + (on ? "h" : "l");
}

// Ends whatever sequence or string the terminal is inside without carrying it
// out: CAN abandons any of them on libvterm and DEC-style parsers; the ST after
// it ends a string on a terminal that ignores CAN there, and is nothing on one
// that is back in plain text. It is sent before every pop-up, open or not as
// far as the tracker can tell: a terminal that reads COMMAND's bytes otherwise
// (8-bit C1 controls, say) still shows the list.
constexpr char CANCEL_SEQUENCE[] = "\x18\x1b\\";

std::string keyboard_and_cursor_modes(const CommandModes& modes) {
  return "\x1b[>4;" + std::to_string(modes.modify_other_keys) + "m\x1b[" +
         std::to_string(modes.cursor_style) + " q" + decset(25, modes.cursor_visible);
}

}  // namespace

ResidentHost::WakePipe::WakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read.reset(fds[0]);
    write.reset(fds[1]);
  }
}

ResidentHost::ResidentHost(VelmoState& state, UniqueFd master, pid_t child,
                           KitListener& listener, std::uint8_t erase_character,
                           TerminalSize size, sigset_t wait_mask)
    : state_(state),
      wait_mask_(wait_mask),
      master_(std::move(master)),
      child_(child),
      listener_(listener),
      renderer_(truecolor_from_environment(std::getenv("COLORTERM"))),
      relay_decoder_(erase_character),
      popup_decoder_(erase_character),
      size_(size),
      command_screen_(size.rows, size.columns),
      relay_(master_.get(), TERMINAL_OUT, wake_.write.get(), command_screen_),
      files_([this] { return foreground_directory(master_closed_ ? -1 : master_.get()); }),
      printer_(make_host_printer(std::getenv("VELMO_PRINTER"))) {
  screen_.state_hooks = this;
  frame_.reserve(16 * 1024);
}

// ---------------------------------------------------------------- the relay

int ResidentHost::run() {
  relay_.start();  // the threads inherit the blocked signals: only this one takes them
  while (!ending()) {
    if (child_exited_ && !popup_active_) {
      wait_for_last_output();
      break;
    }
    pump(pump_timeout());
    relay_input();
  }
  end_residency();
  return exit_status_;
}

// The rescue comes first: whatever happens to velmo after it, the list is on
// disk. The relay threads stop before the master closes under them.
void ResidentHost::end_residency() {
  rescue_ = rescue_unsaved_list(state_, RescuePlace::from_environment());
  relay_.stop();
  const bool command_running = !child_exited_;
  // The relay threads are gone: the screen and the terminal are this thread's alone.
  std::string reset = outer_terminal_reset(command_screen_.modes(), command_running);
  if (!terminal_closed_) write_terminal(reset);
  hang_up_command();
}

// Closing the master ends COMMAND's input; SIGHUP is the terminal's hang-up.
// Neither can make velmo wait for ever.
void ResidentHost::hang_up_command() {
  master_closed_ = true;
  master_.reset();
  if (child_exited_ || child_ <= 0) return;
  ::kill(child_, SIGHUP);
  auto deadline = Clock::now() + std::chrono::milliseconds(HANG_UP_WAIT_MS);
  int status = 0;
  while (::waitpid(child_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      exit_status_ = 128 + SIGHUP;
      return;
    }
    ::usleep(HANG_UP_POLL_MS * 1000);
  }
  exit_status_ = exit_status_of(status);
  child_exited_ = true;
}

void ResidentHost::wait_for_last_output() {
  auto deadline = Clock::now() + std::chrono::milliseconds(LAST_OUTPUT_WAIT_MS);
  while (!relay_.master_closed() && !relay_.terminal_closed() && Clock::now() < deadline) {
    pollfd woken{wake_.read.get(), POLLIN, 0};
    ::poll(&woken, 1, 20);
    handle_wake();
  }
}

int ResidentHost::pump_timeout() const {
  if (!input_partial_) return -1;
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                      input_partial_since_);
  return std::max<int>(0, ESCAPE_TIMEOUT_MS - static_cast<int>(waited.count()));
}

// The main thread's wait: keys, keys to hand on, queries, signals, and the relay
// threads' news. COMMAND's output is the relay threads' business.
void ResidentHost::pump(int timeout_ms) {
  pollfd fds[4 + KIT_MAX_CONNECTIONS];
  fds[0] = {TERMINAL_IN, static_cast<short>(terminal_closed_ ? 0 : POLLIN), 0};
  bool keys_waiting = !master_closed_ && !to_command_.empty();
  fds[1] = {keys_waiting ? master_.get() : -1, POLLOUT, 0};
  fds[2] = {listener_.fd(), POLLIN, 0};
  fds[3] = {wake_.read.get(), POLLIN, 0};
  // The queries being served share the wait, each at its own pace.
  KitPollSlots queries(fds + 4, KIT_MAX_CONNECTIONS);
  listener_.fill_poll(queries);
  int query_timeout = listener_.timeout_ms();
  if (query_timeout >= 0 && (timeout_ms < 0 || query_timeout < timeout_ms)) timeout_ms = query_timeout;

  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  int ready = ::ppoll(fds, std::size(fds), timeout_ms < 0 ? nullptr : &timeout, &wait_mask_);
  handle_signals();
  if (ready <= 0) {
    for (pollfd& slot : queries) slot.revents = 0;
    listener_.serve(0, queries);  // still drops the queries past their deadline
    return;
  }
  if (fds[3].revents & POLLIN) handle_wake();
  if (fds[1].revents & POLLOUT) write_command_input();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_terminal();
  listener_.serve(fds[2].revents, queries);
}

void ResidentHost::handle_wake() {
  char drained[64];
  while (::read(wake_.read.get(), drained, sizeof drained) > 0) {
  }
  if (relay_.master_closed() && !master_closed_) {
    master_closed_ = true;  // every slave side is closed: COMMAND is gone or going
    reap_child();
  }
  if (relay_.terminal_closed()) terminal_closed_ = true;
}

void ResidentHost::handle_signals() {
  SignalFlags flags = take_signal_flags();
  if (flags.resized) resize_from_terminal();
  if (flags.child_changed) reap_child();
  if (flags.terminate != 0 && end_signal_ == 0) end_signal_ = flags.terminate;
}

void ResidentHost::resize_from_terminal() {
  winsize size{};
  if (::ioctl(TERMINAL_IN, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  size_ = {size.ws_row, size.ws_col};
  relay_.exclusive([&] {
    command_screen_.resize(size_.rows, size_.columns);
    if (!master_closed_) ::ioctl(master_.get(), TIOCSWINSZ, &size);
  });
}

void ResidentHost::reap_child() {
  int status = 0;
  if (child_ > 0 && ::waitpid(child_, &status, WNOHANG) == child_) {
    exit_status_ = exit_status_of(status);
    child_exited_ = true;
  }
}

void ResidentHost::read_terminal() {
  char buffer[4096];
  ssize_t count = ::read(TERMINAL_IN, buffer, sizeof buffer);
  if (count > 0) {
    input_.append(buffer, static_cast<std::size_t>(count));
    input_partial_ = false;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminal_closed_ = true;
  }
}

void ResidentHost::write_command_input() {
  ssize_t count = ::write(master_.get(), to_command_.data(), to_command_.size());
  if (count > 0) to_command_.erase(0, static_cast<std::size_t>(count));
}

void ResidentHost::write_terminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = ::write(TERMINAL_OUT, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      terminal_closed_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// Every key goes to COMMAND byte for byte, except the hotkey, which opens the pop-up.
void ResidentHost::relay_input() {
  while (!input_.empty() && !popup_active_) {
    bool timed_out = input_partial_ && pump_timeout() == 0;
    DecodeResult result = relay_decoder_.decode(input_, timed_out);
    if (result.status == DecodeStatus::NeedMore) {
      if (!input_partial_) {
        input_partial_ = true;
        input_partial_since_ = Clock::now();
      }
      break;
    }
    input_partial_ = false;
    std::size_t length = std::max<std::size_t>(result.consumed, 1);
    bool hotkey = result.status == DecodeStatus::Key && result.key.ascii == 0 &&
                  result.key.scan == state_.settings.hotkey_scan_code;
    if (hotkey) {
      input_.erase(0, length);
      open_popup();
    } else {
      to_command_.append(input_, 0, length);
      input_.erase(0, length);
    }
  }
  if (!to_command_.empty() && !master_closed_) write_command_input();
}

// ---------------------------------------------------------------- the pop-up

void ResidentHost::open_popup() {
  popup_active_ = true;
  note_popup_shown(true);
  peeked_ = false;
  SystemClock clock;
  Popup popup{state_, screen_, *this, clock, *this, command_hooks()};
  popup.files = &files_;
  popup.printer = printer_.get();
  popup_ = &popup;
  try {
    run_popup(popup);
  } catch (const TerminalGone&) {
    // Ended by a signal or a hang-up: put the terminal back where it still listens.
    if (screen_.screen_saved) {
      restore_screen_state();
      screen_.screen_saved = false;
    }
  }
  end_kept_output();
  popup_ = nullptr;
  popup_active_ = false;
  note_popup_shown(false);
  peeked_ = false;
  input_partial_ = false;
  if (pass_key_pending_) {
    relay_.exclusive([&] {
      to_command_ += encode_hotkey(state_.settings.hotkey_scan_code, command_screen_.modes());
    });
    pass_key_pending_ = false;
  }
}

// Output kept by a pop-up that never put the screen back goes out as it came.
void ResidentHost::end_kept_output() {
  if (!output_kept_) return;
  relay_.exclusive([&] {
    bool cut = false;
    write_terminal(relay_.resume_output(cut));
  });
  output_kept_ = false;
}

// The pop-up's own pair, around its whole run; the file and printer operations
// nest theirs inside it.
void ResidentHost::install_error_handler() {
  if (popup_ != nullptr) ::velmo::install_error_handler(*popup_);
}

void ResidentHost::remove_error_handler() {
  if (popup_ != nullptr) ::velmo::remove_error_handler(*popup_);
}

void ResidentHost::resume_interrupted() {
  if (screen_.screen_saved) {
    restore_screen_state();
    screen_.screen_saved = false;
  }
}

void ResidentHost::resume_with_hotkey() {
  pass_key_pending_ = true;
  resume_interrupted();
}

KeyStroke ResidentHost::next_key() {
  KeyStroke key;
  while (!decode_popup_key(key, true)) {
    if (ending()) throw TerminalGone{};
    flush_frame();
    pump(pump_timeout());
  }
  return key;
}

// Callers poll this in a loop while they wait for a key to arrive without taking it
// (the time display, a refused priority); a short wait when none is there keeps
// such a loop from spinning, and costs a printout at most a millisecond a line.
KeyStroke ResidentHost::peek_key() {
  KeyStroke key;
  if (decode_popup_key(key, false)) return key;
  if (ending()) throw TerminalGone{};
  flush_frame();
  pump(std::max(pump_timeout(), PEEK_WAIT_MS));
  if (ending()) throw TerminalGone{};
  return decode_popup_key(key, false) ? key : KeyStroke{};
}

// Decodes the key at the front of the input; with consume false it stays there.
bool ResidentHost::decode_popup_key(KeyStroke& key, bool consume) {
  while (!peeked_ && !input_.empty()) {
    bool timed_out = input_partial_ && pump_timeout() == 0;
    DecodeResult result = popup_decoder_.decode(input_, timed_out);
    if (result.status == DecodeStatus::NeedMore) {
      if (!input_partial_) {
        input_partial_ = true;
        input_partial_since_ = Clock::now();
      }
      return false;
    }
    input_partial_ = false;
    std::size_t length = std::max<std::size_t>(result.consumed, 1);
    if (result.status == DecodeStatus::Ignored) {
      input_.erase(0, length);
      continue;
    }
    peeked_ = true;
    peeked_key_ = result.key;
    peeked_length_ = length;
  }
  if (!peeked_) return false;
  key = peeked_key_;
  if (consume) {
    input_.erase(0, peeked_length_);
    peeked_ = false;
  }
  return true;
}

void ResidentHost::flush_frame() {
  frame_.clear();
  renderer_.render(screen_, size_, frame_);
  if (!frame_.empty()) relay_.exclusive([&] { write_terminal(frame_); });
}

// The pop-up takes the terminal: its own alternate screen over a shell, so that
// the terminal itself keeps the shell's screen and scrollback untouched; and keys
// that tell Ctrl-Enter, Ctrl-Bksp and Esc apart. Output that stopped inside a
// string or a sequence would swallow the pop-up's frames, so that is ended
// first, and started again on close.
void ResidentHost::save_screen_state() {
  relay_.exclusive([&] {
    modes_at_open_ = command_screen_.modes();
    open_at_open_ = command_screen_.open_sequence();
    own_alternate_screen_ = !modes_at_open_.alternate_screen;
    relay_.keep_output();
    output_kept_ = true;
    std::string out = CANCEL_SEQUENCE;
    if (own_alternate_screen_) out += decset(1049, true);
    out += "\x1b[>1u\x1b[>4;2m\x1b(B";
    write_terminal(out);
  });
  renderer_.invalidate();
}

// Puts back what COMMAND had: the keyboard modes, cursor and screen as the pop-up
// found them, then whatever COMMAND wrote meanwhile, replayed byte for byte where
// it was kept whole, or repainted from the emulated screen. A sequence or string
// left unfinished is started again on the terminal (as it was at the opening,
// before a replay; as it is now, after a repaint), so that COMMAND's next bytes
// finish it as they would have without the pop-up.
void ResidentHost::restore_screen_state() {
  relay_.exclusive([&] {
    bool cut = false;
    std::string kept = relay_.resume_output(cut);
    output_kept_ = false;
    const CommandModes& now = command_screen_.modes();
    std::string out = "\x1b[<u\x1b[0m";
    bool still_alternate = now.alternate_screen;
    bool repaint = own_alternate_screen_ ? (cut && still_alternate) : still_alternate;
    if (own_alternate_screen_ || (cut && !still_alternate))
      out += decset(1049, false);  // a cut replay may have lost COMMAND's own switch back
    if (repaint) {
      if (own_alternate_screen_) out += decset(1049, true);
      if (now.kitty_flags() != 0) out += "\x1b[=" + std::to_string(now.kitty_flags()) + ";1u";
      out += keyboard_and_cursor_modes(now);
      command_screen_.append_alternate_redraw(out);
      out += command_screen_.open_sequence();
    } else {
      out += keyboard_and_cursor_modes(modes_at_open_);
      std::string_view replay = kept;
      if (cut) {
        std::size_t newline = replay.find('\n');
        if (newline != std::string_view::npos) replay.remove_prefix(newline + 1);
      } else {
        out += open_at_open_;  // what was kept continues it
      }
      out += replay;
    }
    write_terminal(out);
  });
}

}  // namespace velmo
