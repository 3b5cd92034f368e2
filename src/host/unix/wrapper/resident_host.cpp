#include "host/unix/wrapper/resident_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "console/drawing.h"
#include "host/unix/host_printer.h"
#include "host/unix/platform/platform.h"
#include "host/unix/relay/emulation_size.h"
#include "host/unix/relay/terminal_reset.h"
#include "host/unix/wrapper/crash_restore.h"
#include "host/unix/wrapper/foreground_directory.h"
#include "host/unix/wrapper/signals.h"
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

ResidentHost::ResidentHost(VelmoState& state, SharedList& shared, std::string runtime_directory,
                           UniqueFd master, pid_t child, KitListener& listener,
                           std::uint8_t erase_character, TerminalSize size, sigset_t wait_mask)
    : state_(state),
      shared_(shared),
      runtime_directory_(std::move(runtime_directory)),
      wait_mask_(wait_mask),
      listener_(listener),
      input_(erase_character),
      relay_(std::move(master), child, TERMINAL_OUT, size),
      popup_terminal_(input_, relay_, *this, size),
      files_([this] { return foreground_directory(relay_.master_fd()); }),
      printer_(make_host_printer(std::getenv("VELMO_PRINTER"))) {
  input_.learn_function_keys(std::getenv("TERM"));
  // The answers come back among the keys; COMMAND's output is relayed meanwhile.
  relay_.write_terminal(
      terminal_queries(std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX")));
  input_.await_terminal_report(TERMINAL_ANSWER_WAIT_MS);
}

// What the terminal has said of itself settles how its screen is put back; a
// pop-up that comes first settles it with what is known by then.
void ResidentHost::settle_terminal(bool now) {
  if (terminal_settled_) return;  // later answers are the pop-up's
  const std::optional<TerminalReport> report = input_.take_terminal_report(now);
  if (!report) return;
  terminal_settled_ = true;
  const bool keeps_main_screen = terminal_keeps_main_screen(
      *report, std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX"));
  const ProgramScreen::Position start{report->cursor_row.value_or(0),
                                      report->cursor_column.value_or(0)};
  relay_.exclusive([&] {
    relay_.screen().settle_terminal(keeps_main_screen, start);
    if (mode_is_set(report->reverse_video_mode)) relay_.screen().assume_reverse_video(true);
    relay_.write_terminal(escape_sending_on(*report));
  });
  terminal_modes_off_ = escape_sending_off(*report);
  popup_terminal_.learn_terminal(*report);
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

// The list is on disk already, as every pop-up left it. The relay threads stop
// before the master closes under them.
void ResidentHost::end_residency() {
  relay_.stop();
  // The relay threads are gone: the screen and the terminal are this thread's alone.
  std::string reset = outer_terminal_reset(relay_.screen().modes(), !relay_.command_ended(),
                                           popup_terminal_.cursor_style_back()) +
                      terminal_modes_off_;
  if (!terminal_closed()) relay_.write_terminal(reset);
  relay_.hang_up();
}

// Keys, keys to hand on, queries, signals, and the relay threads' news.
void ResidentHost::pump(int timeout_ms) {
  if (hand_over_wanted_) step_towards_hand_over();
  pollfd fds[4 + KIT_MAX_CONNECTIONS];
  fds[0] = {TERMINAL_IN, static_cast<short>(terminal_closed() ? 0 : POLLIN), 0};
  fds[1] = {relay_.keys_fd(), POLLOUT, 0};
  fds[2] = {listener_.accept_fd(), POLLIN, 0};
  fds[3] = {relay_.wake_fd(), POLLIN, 0};
  // The queries being served share the wait, each at its own pace.
  KitPollSlots queries(fds + 4, KIT_MAX_CONNECTIONS);
  listener_.fill_poll(queries);
  for (int other : {listener_.timeout_ms(), input_.report_timeout_ms()})
    if (other >= 0 && (timeout_ms < 0 || other < timeout_ms)) timeout_ms = other;

  int ready = platform::poll_with_mask(fds, std::size(fds), timeout_ms, wait_mask_);
  if (ready < 0 && errno != EINTR) wait_failed_ = true;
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
  if (flags.continued) {
    if (take_terminal_) take_terminal_();
    popup_terminal_.redraw();
  }
  if (flags.terminate != 0 && end_signal_ == 0) end_signal_ = flags.terminate;
}

void ResidentHost::resize_from_terminal() {
  winsize size{};
  if (::ioctl(TERMINAL_IN, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  const EmulationSize fitted = fit_emulation(size.ws_row, size.ws_col);
  size.ws_row = static_cast<unsigned short>(fitted.rows);
  size.ws_col = static_cast<unsigned short>(fitted.columns);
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
  const ListFetch fetch = fetch_list(shared_, runtime_directory_, state_.settings.hotkey_scan_code);
  if (fetch != ListFetch::TAKEN) {
    // The list stays where it is open; this terminal says so.
    show_notice(fetch == ListFetch::BUSY
                    ? "The list is open in another terminal, in a step that must end there first."
                    : "The list is open in another terminal, which does not let it go.");
    return;
  }
  // A kept state that could not be read has been moved aside: the list here
  // is this copy's last look at it, and the user hears why.
  if (std::string notice = shared_.take_notice(); !notice.empty())
    show_notice("velmo: " + notice + ". This terminal's last view of the list is shown.");
  shared_.store().name_holder(::getpid());
  settle_terminal(true);
  if (winsize window{}; ::ioctl(TERMINAL_IN, TIOCGWINSZ, &window) == 0)
    popup_terminal_.note_window(window.ws_row, window.ws_col);
  note_popup_shown(true);
  input_.popup_started();
  SystemClock clock;
  HandOverKeys keys(popup_terminal_);
  Popup popup{state_, popup_terminal_.screen(), keys, clock, *this, keys.hooks()};
  popup.files = &files_;
  popup.printer = printer_.get();
  popup_ = &popup;
  popup_keys_ = &keys;
  list_taken_ = true;
  try {
    keys.run(popup);
  } catch (const TerminalGone&) {
    // Ended by a signal or a hang-up: put the terminal back where it still listens.
    popup_terminal_.restore_interrupted();
  }
  popup_terminal_.end_kept_output();
  popup_ = nullptr;
  popup_keys_ = nullptr;
  hand_over_wanted_ = false;
  // A pop-up cut off half way leaves the list as it was when it opened.
  if (list_taken_) shared_.let_go();
  list_taken_ = false;
  note_popup_shown(false);
  input_.popup_ended();
  if (pass_key_pending_) {
    relay_.pass_hotkey(state_.settings.hotkey_scan_code);
    pass_key_pending_ = false;
  }
}

// Only a pop-up that waits for a key can leave; one inside a device's step
// (the error box, a printout) keeps the list until that step is over.
bool ResidentHost::request_hand_over() {
  if (popup_keys_ == nullptr || !popup_keys_->waiting()) return false;
  const bool in_device_step = popup_->errors.handler_depth > 1;
  if (!popup_keys_->at_top() && in_device_step) return false;
  popup_keys_->begin_hand_over(state_.editor.list_modified);
  hand_over_wanted_ = true;
  return true;
}

// Out of the read in progress: to the leave path from the list itself, else
// with the key that leaves the step the pop-up is in.
void ResidentHost::step_towards_hand_over() {
  if (popup_keys_ == nullptr || !popup_keys_->waiting()) return;
  if (popup_keys_->at_top()) {
    hand_over_wanted_ = false;
    throw HandOverDue{};
  }
  if (popup_keys_->may_step_out()) throw HandOverStepOut{};
  hand_over_wanted_ = false;  // a step that will not end: the list stays here
  popup_keys_->give_up_hand_over();
}

// A host notice over the program's screen until a key or a few seconds have
// passed, then the program's screen back: the words in lines of the screen's
// width, in the middle.
void ResidentHost::show_notice(const std::string& text) {
  constexpr int NOTICE_MS = 4000;
  constexpr std::size_t WIDTH = 76;
  std::vector<std::string> lines{""};
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, std::min(end - at, WIDTH));
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > WIDTH) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  settle_terminal(true);
  note_popup_shown(true);
  input_.popup_started();
  Screen& screen = popup_terminal_.screen();
  const std::uint8_t normal = state_.settings.normal_attribute;
  try {
    popup_terminal_.save_interrupted();
    for (int row = 0; row < 25; ++row) fill_cells(screen, ' ', row, 0, 80, normal);
    const int top = 12 - static_cast<int>(std::min<std::size_t>(lines.size(), 20)) / 2;
    for (std::size_t k = 0; k < lines.size() && k < 20; ++k)
      put_text(screen, lines[k].c_str(), top + static_cast<int>(k), 2, normal);
    hide_cursor(screen);
    if (popup_terminal_.peek_key_within(NOTICE_MS).scan != 0) popup_terminal_.next_key();
  } catch (const TerminalGone&) {
  }
  popup_terminal_.restore_interrupted();
  popup_terminal_.end_kept_output();
  note_popup_shown(false);
  input_.popup_ended();
}

void ResidentHost::save_interrupted() { popup_terminal_.save_interrupted(); }

// The program's screen comes back first, then the list goes to disk, synced:
// the sync costs milliseconds that the user would otherwise wait for the screen.
void ResidentHost::resume_interrupted() {
  popup_terminal_.restore_interrupted();
  if (popup_keys_ != nullptr && popup_keys_->handing_over())
    state_.editor.list_modified = popup_keys_->modified_before();
  if (list_taken_) shared_.put_back(std::time(nullptr));
  list_taken_ = false;
}

void ResidentHost::resume_with_hotkey() {
  pass_key_pending_ = true;
  resume_interrupted();
}

}  // namespace velmo
