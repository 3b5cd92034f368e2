// COMMAND through the master side of its pseudo-terminal: the keys on their way
// to it, its output on its way to the terminal (through the emulated screen, by
// the relay threads), its size, and its end.
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/unix/relay/program_screen.h"
#include "host/unix/relay/output_relay.h"
#include "host/unix/terminal/renderer.h"
#include "host/unix/unique_fd.h"

namespace velmo {

class ProgramRelay {
 public:
  ProgramRelay(UniqueFd master, pid_t child, int terminal_out, TerminalSize size);

  void start() { output_.start(); }
  // Sends what is queued and ends the relay threads: from then on the emulated
  // screen and the terminal are the caller's alone.
  void stop() { output_.stop(); }

  // Runs f with the emulated screen and the terminal to itself, COMMAND's
  // output so far on the terminal.
  template <typename F>
  void exclusive(F&& f) {
    output_.exclusive(f);
  }
  // The same with the terminal alone, for what needs nothing of the screen.
  template <typename F>
  void exclusive_terminal(F&& f) {
    output_.exclusive_terminal(f);
  }
  OutputRelay& output() { return output_; }
  ProgramScreen& screen() { return screen_; }
  // Only inside exclusive(), or once stopped.
  void write_terminal(std::string_view bytes);

  // Keys waiting for COMMAND to read them.
  std::string& pending_keys() { return to_command_; }
  // Writes what of them COMMAND's side takes now (once the poll has said it would).
  void write_keys();
  // The same, when keys wait and the master side is open.
  void send_keys() {
    if (!to_command_.empty() && !master_closed_) write_keys();
  }
  // The hotkey, as the terminal would have sent it under COMMAND's keyboard modes.
  void pass_hotkey(std::uint8_t scan_code);

  // For the pump's poll: the master while keys wait for it (else -1), and the
  // pipe the relay threads wake it through.
  int keys_fd() const { return !master_closed_ && !to_command_.empty() ? master_.get() : -1; }
  int wake_fd() const { return wake_.read.get(); }
  // After the wake pipe has stirred: notes which side has closed.
  void handle_wake();
  // After SIGCHLD, or once the master side has closed.
  void reap();
  void resize(const winsize& size);
  // After COMMAND has ended: its last output, waited for a short while at most.
  void wait_for_last_output();
  // Ends COMMAND's input and hangs it up; never waits for ever.
  void hang_up();

  // -1 once the master side has closed.
  int master_fd() const { return master_closed_ ? -1 : master_.get(); }
  bool command_ended() const { return child_exited_; }
  int exit_status() const { return exit_status_; }
  bool terminal_closed() const { return terminal_closed_; }

 private:
  // The relay threads tell the pump through this when COMMAND's side or the
  // terminal has closed.
  struct WakePipe {
    WakePipe();
    UniqueFd read;
    UniqueFd write;
  };

  UniqueFd master_;
  pid_t child_;
  int terminal_out_;
  int exit_status_ = 0;
  bool child_exited_ = false;
  bool master_closed_ = false;
  bool terminal_closed_ = false;
  std::string to_command_;
  WakePipe wake_;
  ProgramScreen screen_;
  OutputRelay output_;
};

}  // namespace velmo
