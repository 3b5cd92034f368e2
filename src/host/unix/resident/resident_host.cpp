#include "host/unix/resident/resident_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "commands/commands.h"
#include "host/unix/host_printer.h"
#include "host/unix/relay/terminal_reset.h"
#include "host/unix/resident/crash_restore.h"
#include "host/unix/resident/foreground_directory.h"
#include "host/unix/resident/signals.h"
#include "host/unix/system_clock.h"
#include "host/unix/terminal/terminal_probe.h"

namespace velmo {

namespace {

// A terminal answers at once, or across a slow line within this. Until then its
// answers are taken out of its input, and the emulated screen keeps the output
// it will need to start from velmo's start, whatever the answers say.
constexpr int TERMINAL_ANSWER_WAIT_MS = 300;

const int TERMINAL_IN = STDIN_FILENO;
const int TERMINAL_OUT = STDOUT_FILENO;

}  // namespace

ResidentHost::ResidentHost(VelmoState& state, UniqueFd master, pid_t child,
                           KitListener& listener, std::uint8_t erase_character,
                           TerminalSize size, sigset_t wait_mask)
    : state_(state),
      wait_mask_(wait_mask),
      listener_(listener),
      input_(erase_character),
      relay_(std::move(master), child, TERMINAL_OUT, size),
      popup_terminal_(input_, relay_, *this, size),
      files_([this] { return foreground_directory(relay_.master_fd()); }),
      printer_(make_host_printer(std::getenv("VELMO_PRINTER"))) {
  input_.learn_function_keys(std::getenv("TERM"));
  // The answers come back among the keys; COMMAND's output is relayed meanwhile.
  relay_.write_terminal(TERMINAL_QUERIES);
  input_.await_terminal_report(TERMINAL_ANSWER_WAIT_MS);
}

// What the terminal has said of itself settles how its screen is put back; a
// pop-up that comes first settles it with what is known by then.
void ResidentHost::settle_terminal(bool now) {
  const std::optional<TerminalReport> report = input_.take_terminal_report(now);
  if (!report) return;
  const bool keeps_main_screen = terminal_keeps_main_screen(
      *report, std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX"));
  const CommandScreen::Position start{report->cursor_row.value_or(0),
                                      report->cursor_column.value_or(0)};
  relay_.exclusive([&] { relay_.screen().settle_terminal(keeps_main_screen, start); });
}

// ---------------------------------------------------------------- the loop

int ResidentHost::run() {
  relay_.start();  // the threads inherit the blocked signals: only this one takes them
  while (!ending()) {
    if (relay_.command_ended()) {
      relay_.wait_for_last_output();
      break;
    }
    pump(input_.timeout_ms());
    relay_input();
  }
  end_residency();
  return relay_.exit_status();
}

// The rescue comes first: whatever happens to velmo after it, the list is on
// disk. The relay threads stop before the master closes under them.
void ResidentHost::end_residency() {
  rescue_ = rescue_unsaved_list(state_, RescuePlace::from_environment());
  relay_.stop();
  // The relay threads are gone: the screen and the terminal are this thread's alone.
  std::string reset = outer_terminal_reset(relay_.screen().modes(), !relay_.command_ended());
  if (!terminal_closed()) relay_.write_terminal(reset);
  relay_.hang_up();
}

// Keys, keys to hand on, queries, signals, and the relay threads' news.
void ResidentHost::pump(int timeout_ms) {
  pollfd fds[4 + KIT_MAX_CONNECTIONS];
  fds[0] = {TERMINAL_IN, static_cast<short>(terminal_closed() ? 0 : POLLIN), 0};
  fds[1] = {relay_.keys_fd(), POLLOUT, 0};
  fds[2] = {listener_.fd(), POLLIN, 0};
  fds[3] = {relay_.wake_fd(), POLLIN, 0};
  // The queries being served share the wait, each at its own pace.
  KitPollSlots queries(fds + 4, KIT_MAX_CONNECTIONS);
  listener_.fill_poll(queries);
  for (int other : {listener_.timeout_ms(), input_.report_timeout_ms()})
    if (other >= 0 && (timeout_ms < 0 || other < timeout_ms)) timeout_ms = other;

  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  int ready = ::ppoll(fds, std::size(fds), timeout_ms < 0 ? nullptr : &timeout, &wait_mask_);
  handle_signals();
  if (ready <= 0) {
    for (pollfd& slot : queries) slot.revents = 0;
    listener_.serve(0, queries);  // still drops the queries past their deadline
    settle_terminal(false);
    return;
  }
  if (fds[3].revents & POLLIN) relay_.handle_wake();
  if (fds[1].revents & POLLOUT) relay_.write_keys();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    if (!input_.read(TERMINAL_IN)) input_closed_ = true;
  }
  listener_.serve(fds[2].revents, queries);
  settle_terminal(false);
}

void ResidentHost::handle_signals() {
  SignalFlags flags = take_signal_flags();
  if (flags.resized) resize_from_terminal();
  if (flags.child_changed) relay_.reap();
  if (flags.terminate != 0 && end_signal_ == 0) end_signal_ = flags.terminate;
}

void ResidentHost::resize_from_terminal() {
  winsize size{};
  if (::ioctl(TERMINAL_IN, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  popup_terminal_.resize({size.ws_row, size.ws_col});
  relay_.resize(size);
}

// Every key goes to COMMAND byte for byte, except the hotkey, which opens the pop-up.
void ResidentHost::relay_input() {
  while (input_.relay_until_hotkey(state_.settings.hotkey_scan_code, relay_.pending_keys()))
    open_popup();
  relay_.send_keys();
}

// ---------------------------------------------------------------- the pop-up

void ResidentHost::open_popup() {
  settle_terminal(true);
  note_popup_shown(true);
  input_.popup_started();
  SystemClock clock;
  Popup popup{state_, popup_terminal_.screen(), popup_terminal_, clock, *this, command_hooks()};
  popup.files = &files_;
  popup.printer = printer_.get();
  popup_ = &popup;
  try {
    run_popup(popup);
  } catch (const TerminalGone&) {
    // Ended by a signal or a hang-up: put the terminal back where it still listens.
    popup_terminal_.restore_interrupted();
  }
  popup_terminal_.end_kept_output();
  popup_ = nullptr;
  note_popup_shown(false);
  input_.popup_ended();
  if (pass_key_pending_) {
    relay_.pass_hotkey(state_.settings.hotkey_scan_code);
    pass_key_pending_ = false;
  }
}

void ResidentHost::save_interrupted() { popup_terminal_.save_interrupted(); }

void ResidentHost::resume_interrupted() { popup_terminal_.restore_interrupted(); }

void ResidentHost::resume_with_hotkey() {
  pass_key_pending_ = true;
  resume_interrupted();
}

}  // namespace velmo
