// One resident copy at work: the terminal's input and the hotkey, COMMAND's
// relay, and the pop-up's terminal, wired to one wait that serves them all.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/popup.h"
#include "host/unix/files/host_file_store.h"
#include "host/unix/kept/list_fetch.h"
#include "host/unix/kept/popup_hand_over.h"
#include "host/unix/kept/shared_list.h"
#include "host/unix/kit/kit_listener.h"
#include "host/unix/wrapper/program_relay.h"
#include "host/unix/wrapper/popup_terminal.h"
#include "host/unix/wrapper/terminal_input.h"
#include "host/unix/terminal/renderer.h"
#include "host/unix/unique_fd.h"
#include "io/printer_sink.h"
#include "resident/kernel.h"

namespace velmo {

class ResidentHost final : public Kernel, private EventPump {
 public:
  // The list is shared's; runtime_directory holds the other copies' sockets.
  ResidentHost(VelmoState& state, SharedList& shared, std::string runtime_directory,
               UniqueFd master, pid_t child, KitListener& listener,
               std::uint8_t erase_character, TerminalSize size, sigset_t wait_mask);

  // Relays until COMMAND has ended, the outer terminal has gone or a signal
  // ends velmo; then gives the terminal its modes back and hangs COMMAND up.
  // Returns COMMAND's exit status.
  int run();
  // The signal that ended velmo, 0 for none.
  int ending_signal() const { return end_signal_; }
  bool terminal_closed() const { return input_closed_ || relay_.terminal_closed(); }
  bool popup_open() const { return popup_ != nullptr; }
  // A hotkey in another terminal wants the list: true when this copy's pop-up
  // will close for it at once (it waits for a key, and no device holds it).
  bool request_hand_over();
  // Called after velmo is continued from a stop, to take the terminal back.
  void when_continued(std::function<void()> take_terminal) { take_terminal_ = std::move(take_terminal); }
  // Before run(): what velmo wrote to the terminal before COMMAND's output.
  void remember_printed(std::string_view text) { relay_.screen().remember_preamble(text); }

  // Kernel
  void save_interrupted() override;
  void resume_interrupted() override;
  void resume_with_hotkey() override;

 private:
  // EventPump: the main thread's wait. COMMAND's output is the relay threads' business.
  void pump(int timeout_ms) override;
  bool ending() const override { return terminal_closed() || wait_failed_ || end_signal_ != 0; }

  void handle_signals();
  void resize_from_terminal();
  void relay_input();
  void settle_terminal(bool now);
  void open_popup();
  void step_towards_hand_over();
  void show_notice(const std::string& text);
  void end_residency();

  VelmoState& state_;
  SharedList& shared_;
  std::string runtime_directory_;
  sigset_t wait_mask_;
  KitListener& listener_;
  bool input_closed_ = false;
  int end_signal_ = 0;
  bool wait_failed_ = false;  // the wait itself cannot go on: velmo ends rather than spin
  std::function<void()> take_terminal_;
  bool terminal_settled_ = false;
  std::string terminal_modes_off_;  // what velmo set on the terminal for itself, undone at the end

  TerminalInput input_;
  ProgramRelay relay_;
  PopupTerminal popup_terminal_;

  HostFileStore files_;
  std::unique_ptr<PrinterSink> printer_;
  Popup* popup_ = nullptr;  // the pop-up running, if any
  HandOverKeys* popup_keys_ = nullptr;  // its keys
  bool hand_over_wanted_ = false;       // it has agreed to let the list go
  bool list_taken_ = false;             // it holds the list, not yet put back
  bool pass_key_pending_ = false;
};

}  // namespace velmo
