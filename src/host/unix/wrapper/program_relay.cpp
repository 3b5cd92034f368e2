#include "host/unix/wrapper/program_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/unix/platform/platform.h"
#include "host/unix/relay/hotkey_encoder.h"
#include "host/unix/relay/terminal_write.h"
#include "host/unix/wrapper/pty_session.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// After COMMAND has ended, its last output is waited for this long at most (a
// background job may keep the terminal open for ever).
constexpr int LAST_OUTPUT_WAIT_MS = 500;
// A COMMAND that ignores its hang-up (and the end of its input) is waited for
// this long; then velmo ends without it.
constexpr int HANG_UP_WAIT_MS = 2000;
constexpr int HANG_UP_POLL_MS = 10;

}  // namespace

ProgramRelay::WakePipe::WakePipe() {
  int fds[2];
  if (platform::make_pipe(fds, true)) {
    read.reset(fds[0]);
    write.reset(fds[1]);
  }
}

ProgramRelay::ProgramRelay(UniqueFd master, pid_t child, int terminal_out, TerminalSize size)
    : master_(std::move(master)),
      child_(child),
      terminal_out_(terminal_out),
      screen_(size.rows, size.columns),
      output_(master_.get(), terminal_out, wake_.write.get(), screen_) {}

void ProgramRelay::write_terminal(std::string_view bytes) {
  if (!terminal_closed_ && !write_fully(terminal_out_, bytes)) terminal_closed_ = true;
}

void ProgramRelay::write_keys() {
  ssize_t count = ::write(master_.get(), to_command_.data(), to_command_.size());
  if (count > 0) to_command_.erase(0, static_cast<std::size_t>(count));
}

void ProgramRelay::pass_hotkey(std::uint8_t scan_code) {
  exclusive([&] { to_command_ += encode_hotkey(scan_code, screen_.modes()); });
}

void ProgramRelay::handle_wake() {
  char drained[64];
  while (::read(wake_.read.get(), drained, sizeof drained) > 0) {
  }
  if (output_.master_closed() && !master_closed_) {
    master_closed_ = true;  // every slave side is closed: COMMAND is gone or going
    reap();
  }
  if (output_.terminal_closed()) terminal_closed_ = true;
}

void ProgramRelay::reap() {
  int status = 0;
  if (child_ > 0 && ::waitpid(child_, &status, WNOHANG) == child_) {
    exit_status_ = exit_status_of(status);
    child_exited_ = true;
  }
}

void ProgramRelay::resize(const winsize& size) {
  exclusive([&] {
    screen_.resize(size.ws_row, size.ws_col);
    if (!master_closed_) ::ioctl(master_.get(), TIOCSWINSZ, &size);
  });
}

void ProgramRelay::wait_for_last_output() {
  auto deadline = Clock::now() + std::chrono::milliseconds(LAST_OUTPUT_WAIT_MS);
  while (!output_.master_closed() && !output_.terminal_closed() && Clock::now() < deadline) {
    pollfd woken{wake_.read.get(), POLLIN, 0};
    ::poll(&woken, 1, 20);
    handle_wake();
  }
}

// Closing the master ends COMMAND's input; SIGHUP is the terminal's hang-up.
void ProgramRelay::hang_up() {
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
    const timespec pause{0, HANG_UP_POLL_MS * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  exit_status_ = exit_status_of(status);
  child_exited_ = true;
}

}  // namespace velmo
