#include "resident/resident_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/host_printer.h"
#include "resident/error_box.h"
#include "resident/foreground_directory.h"
#include "resident/hotkey_encoder.h"
#include "resident/pty_session.h"
#include "resident/signals.h"

namespace velmo {

namespace {

constexpr int ESCAPE_TIMEOUT_MS = 10;
constexpr int PEEK_WAIT_MS = 1;
constexpr std::size_t READ_CHUNK = 64 * 1024;
// COMMAND's output waits for a slow terminal up to this much; then COMMAND waits.
constexpr std::size_t TERMINAL_QUEUE_LIMIT = 1024 * 1024;
// COMMAND's output during a pop-up is kept for replay up to this much; beyond it
// only the most recent part is kept, so memory stays bounded whatever it prints.
constexpr std::size_t POPUP_OUTPUT_KEEP = 1024 * 1024;

const int TERMINAL_IN = STDIN_FILENO;
const int TERMINAL_OUT = STDOUT_FILENO;

// Its own open file description, so that making it non-blocking touches neither
// velmo's standard streams nor the shell that started velmo.
UniqueFd open_terminal_for_output() {
  const char* name = ::ttyname(TERMINAL_OUT);
  if (name == nullptr) return UniqueFd{};
  return UniqueFd(::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

std::string decset(int mode, bool on) {
  return "\x1b[?" + std::to_string(mode) + (on ? "h" : "l");
}

std::string keyboard_and_cursor_modes(const CommandModes& modes) {
  return "\x1b[>4;" + std::to_string(modes.modify_other_keys) + "m\x1b[" +
         std::to_string(modes.cursor_style) + " q" + decset(25, modes.cursor_visible);
}

}  // namespace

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
      files_([this] { return foreground_directory(master_closed_ ? -1 : master_.get()); }),
      printer_(make_host_printer(std::getenv("VELMO_PRINTER"))) {
  screen_.state_hooks = this;
  frame_.reserve(16 * 1024);
  terminal_out_ = open_terminal_for_output();
}

// ---------------------------------------------------------------- the relay

int ResidentHost::run() {
  while (!terminal_closed_) {
    if (child_exited_ && !popup_active_) {
      drain_command_output();
      if (terminal_out_.valid()) flush_terminal(true);
      break;
    }
    pump(pump_timeout());
    relay_input();
  }
  if (!child_exited_ && child_ > 0) {
    ::kill(child_, SIGHUP);
    int status = 0;
    ::waitpid(child_, &status, 0);
    exit_status_ = exit_status_of(status);
  }
  return exit_status_;
}

int ResidentHost::pump_timeout() const {
  if (!input_partial_) return -1;
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                      input_partial_since_);
  return std::max<int>(0, ESCAPE_TIMEOUT_MS - static_cast<int>(waited.count()));
}

void ResidentHost::pump(int timeout_ms) {
  pollfd fds[4];
  fds[0] = {TERMINAL_IN, static_cast<short>(terminal_closed_ ? 0 : POLLIN), 0};
  short master_events = 0;
  if (!master_closed_) {
    if (to_terminal_.size() < TERMINAL_QUEUE_LIMIT) master_events |= POLLIN;
    if (!to_command_.empty()) master_events |= POLLOUT;
  }
  fds[1] = {master_closed_ ? -1 : master_.get(), master_events, 0};
  fds[2] = {listener_.fd(), POLLIN, 0};
  bool queued = !to_terminal_.empty() && terminal_out_.valid();
  fds[3] = {queued ? terminal_out_.get() : -1, POLLOUT, 0};

  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  int ready = ::ppoll(fds, 4, timeout_ms < 0 ? nullptr : &timeout, &wait_mask_);
  handle_signals();
  if (ready <= 0) return;
  if (fds[3].revents & (POLLOUT | POLLERR | POLLHUP)) flush_terminal(false);
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) read_command();
  if (fds[1].revents & POLLOUT) write_command_input();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_terminal();
  if (fds[2].revents & POLLIN) listener_.answer_one();
}

void ResidentHost::handle_signals() {
  SignalFlags flags = take_signal_flags();
  if (flags.resized) resize_from_terminal();
  if (flags.child_changed) reap_child();
  if (flags.terminate) terminal_closed_ = true;
}

void ResidentHost::resize_from_terminal() {
  winsize size{};
  if (::ioctl(TERMINAL_IN, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  size_ = {size.ws_row, size.ws_col};
  if (!master_closed_) ::ioctl(master_.get(), TIOCSWINSZ, &size);
  command_screen_.resize(size_.rows, size_.columns);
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

// Reads on while COMMAND keeps writing and the terminal keeps up, so that a
// flood costs no wait between the reads and COMMAND and the terminal both stay busy.
void ResidentHost::read_command() {
  static thread_local char buffer[READ_CHUNK];
  while (to_terminal_.size() < TERMINAL_QUEUE_LIMIT) {
    ssize_t count = ::read(master_.get(), buffer, sizeof buffer);
    if (count > 0) {
      take_command_output({buffer, static_cast<std::size_t>(count)});
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0 || errno != EAGAIN) {
      master_closed_ = true;  // every slave side is closed: COMMAND is gone or going
      reap_child();
    }
    return;
  }
}

void ResidentHost::take_command_output(std::string_view bytes) {
  command_screen_.feed(bytes);
  if (!popup_active_) {
    queue_terminal(bytes);
    return;
  }
  popup_output_.append(bytes);
  if (popup_output_.size() > 2 * POPUP_OUTPUT_KEEP) {
    popup_output_.erase(0, popup_output_.size() - POPUP_OUTPUT_KEEP);
    popup_output_cut_ = true;
  }
}

void ResidentHost::drain_command_output() {
  while (!master_closed_ && !terminal_closed_) {
    if (to_terminal_.size() >= TERMINAL_QUEUE_LIMIT) flush_terminal(true);
    pollfd waiting{master_.get(), POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) break;
    read_command();
  }
}

void ResidentHost::write_command_input() {
  ssize_t count = ::write(master_.get(), to_command_.data(), to_command_.size());
  if (count > 0) to_command_.erase(0, static_cast<std::size_t>(count));
}

// COMMAND's output: sent at once as far as the terminal takes it, the rest queued.
void ResidentHost::queue_terminal(std::string_view bytes) {
  if (!terminal_out_.valid()) {
    write_terminal(bytes);
    return;
  }
  to_terminal_.append(bytes);
  flush_terminal(false);
}

void ResidentHost::flush_terminal(bool wait) {
  while (to_terminal_sent_ < to_terminal_.size() && !terminal_closed_) {
    ssize_t count = ::write(terminal_out_.get(), to_terminal_.data() + to_terminal_sent_,
                            to_terminal_.size() - to_terminal_sent_);
    if (count > 0) {
      to_terminal_sent_ += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      if (!wait) break;
      pollfd writable{terminal_out_.get(), POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      terminal_closed_ = true;
    }
  }
  if (to_terminal_sent_ == to_terminal_.size()) {
    to_terminal_.clear();
    to_terminal_sent_ = 0;
  } else if (to_terminal_sent_ > TERMINAL_QUEUE_LIMIT) {
    to_terminal_.erase(0, to_terminal_sent_);
    to_terminal_sent_ = 0;
  }
}

// The pop-up's own bytes, after whatever of COMMAND's output is still queued.
void ResidentHost::write_terminal(std::string_view bytes) {
  if (terminal_out_.valid()) flush_terminal(true);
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
  if (!to_command_.empty()) write_command_input();
}

// ---------------------------------------------------------------- the pop-up

void ResidentHost::open_popup() {
  popup_active_ = true;
  peeked_ = false;
  SystemClock clock;
  Popup popup{state_, screen_, *this, clock, *this};
  popup.files = &files_;
  popup.printer = printer_.get();
  popup_ = &popup;
  try {
    run_popup(popup);
  } catch (const TerminalGone&) {
    // Ended by a signal or a hang-up: put the terminal back where it still listens.
    terminal_closed_ = true;
    if (screen_.screen_saved) {
      restore_screen_state();
      screen_.screen_saved = false;
    }
  }
  popup_ = nullptr;
  popup_active_ = false;
  peeked_ = false;
  input_partial_ = false;
  if (pass_key_pending_) {
    to_command_ += encode_hotkey(state_.settings.hotkey_scan_code, command_screen_.modes());
    pass_key_pending_ = false;
  }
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
    if (terminal_closed_) throw TerminalGone{};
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
  if (terminal_closed_) throw TerminalGone{};
  flush_frame();
  pump(std::max(pump_timeout(), PEEK_WAIT_MS));
  if (terminal_closed_) throw TerminalGone{};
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
  if (!frame_.empty()) write_terminal(frame_);
}

// The pop-up takes the terminal: its own alternate screen over a shell, so that
// the terminal itself keeps the shell's screen and scrollback untouched; and keys
// that tell Ctrl-Enter, Ctrl-Bksp and Esc apart.
void ResidentHost::save_screen_state() {
  modes_at_open_ = command_screen_.modes();
  own_alternate_screen_ = !modes_at_open_.alternate_screen;
  popup_output_.clear();
  popup_output_cut_ = false;
  std::string out;
  if (own_alternate_screen_) out += decset(1049, true);
  out += "\x1b[>1u\x1b[>4;2m\x1b(B";
  write_terminal(out);
  renderer_.invalidate();
}

// Puts back what COMMAND had: the keyboard modes, cursor and screen as the pop-up
// found them, then whatever COMMAND wrote meanwhile, replayed byte for byte where
// it was kept whole, or repainted from the emulated screen.
void ResidentHost::restore_screen_state() {
  const CommandModes& now = command_screen_.modes();
  std::string out = "\x1b[<u\x1b[0m";
  bool still_alternate = now.alternate_screen;
  bool repaint = own_alternate_screen_ ? (popup_output_cut_ && still_alternate) : still_alternate;
  if (own_alternate_screen_ || (popup_output_cut_ && !still_alternate))
    out += decset(1049, false);  // a cut replay may have lost COMMAND's own switch back
  if (repaint) {
    if (own_alternate_screen_) out += decset(1049, true);
    if (now.kitty_flags() != 0) out += "\x1b[=" + std::to_string(now.kitty_flags()) + ";1u";
    out += keyboard_and_cursor_modes(now);
    command_screen_.append_alternate_redraw(out);
  } else {
    out += keyboard_and_cursor_modes(modes_at_open_);
    std::string_view replay = popup_output_;
    if (popup_output_cut_) {
      std::size_t newline = replay.find('\n');
      if (newline != std::string_view::npos) replay.remove_prefix(newline + 1);
    }
    out += replay;
  }
  popup_output_.clear();
  popup_output_.shrink_to_fit();
  write_terminal(out);
}

}  // namespace velmo
