// One resident copy at work: the event pump shared by the relay and the pop-up.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "console/screen.h"
#include "editor/popup.h"
#include "host/unix/files/host_file_store.h"
#include "host/unix/kit/kit_listener.h"
#include "host/unix/relay/command_screen.h"
#include "host/unix/relay/output_relay.h"
#include "host/unix/resident/rescue.h"
#include "host/unix/terminal/key_decoder.h"
#include "host/unix/terminal/renderer.h"
#include "host/unix/unique_fd.h"
#include "io/printer_sink.h"

namespace velmo {

struct TerminalGone {};  // thrown through the pop-up when velmo must end: a signal, a hang-up

class ResidentHost final : public Kernel, public KeySource, public ScreenStateHooks {
 public:
  ResidentHost(VelmoState& state, UniqueFd master, pid_t child, KitListener& listener,
               std::uint8_t erase_character, TerminalSize size, sigset_t wait_mask);

  // Relays until COMMAND has ended, the outer terminal has gone or a signal
  // ends velmo; then rescues unsaved changes, gives the terminal its modes
  // back and hangs COMMAND up. Returns COMMAND's exit status.
  int run();
  // The signal that ended velmo, 0 for none.
  int ending_signal() const { return end_signal_; }
  bool terminal_closed() const { return terminal_closed_; }
  const RescueReport& rescue_report() const { return rescue_; }

  // Kernel
  void resume_interrupted() override;
  void resume_with_hotkey() override;
  void install_error_handler() override;
  void remove_error_handler() override;

  // KeySource: the pop-up's keys; waiting for one keeps the relay of COMMAND's output going.
  KeyStroke next_key() override;
  KeyStroke peek_key() override;

  // ScreenStateHooks
  void save_screen_state() override;
  void restore_screen_state() override;

 private:
  using Clock = std::chrono::steady_clock;

  void pump(int timeout_ms);
  int pump_timeout() const;
  void read_terminal();
  void write_command_input();
  void handle_signals();
  void handle_wake();
  void resize_from_terminal();
  void reap_child();
  void relay_input();
  void open_popup();
  void end_kept_output();
  bool decode_popup_key(KeyStroke& key, bool consume);
  void flush_frame();
  void write_terminal(std::string_view bytes);  // only inside relay_.exclusive
  void wait_for_last_output();
  bool ending() const { return terminal_closed_ || end_signal_ != 0; }
  void end_residency();
  void hang_up_command();

  VelmoState& state_;
  sigset_t wait_mask_;
  UniqueFd master_;
  pid_t child_;
  KitListener& listener_;
  int exit_status_ = 0;
  bool child_exited_ = false;
  bool terminal_closed_ = false;
  bool master_closed_ = false;
  int end_signal_ = 0;
  RescueReport rescue_;

  Screen screen_;
  Renderer renderer_;
  KeyDecoder relay_decoder_;
  KeyDecoder popup_decoder_;
  TerminalSize size_;
  CommandScreen command_screen_;

  std::string input_;          // terminal bytes not yet relayed or taken as keys
  Clock::time_point input_partial_since_{};
  bool input_partial_ = false;
  bool peeked_ = false;        // popup_decoder_ has decoded the key at the front of input_
  KeyStroke peeked_key_{};
  std::size_t peeked_length_ = 0;
  std::string to_command_;     // keys waiting for COMMAND to read them

  // The relay threads tell the pump through this when COMMAND's side or the
  // terminal has closed.
  struct WakePipe {
    WakePipe();
    UniqueFd read;
    UniqueFd write;
  } wake_;
  OutputRelay relay_;

  HostFileStore files_;
  std::unique_ptr<PrinterSink> printer_;
  Popup* popup_ = nullptr;  // the pop-up running, if any

  bool popup_active_ = false;
  bool pass_key_pending_ = false;
  CommandModes modes_at_open_;
  std::string open_at_open_;  // the sequence COMMAND's output was inside when the pop-up opened
  bool own_alternate_screen_ = false;  // the pop-up switched the terminal to its alternate screen
  bool output_kept_ = false;           // COMMAND's output is being kept for the pop-up's end
  std::string frame_;
};

}  // namespace velmo
