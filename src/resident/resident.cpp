/*
 * Sets up a resident session in dependency order and runs it until the host returns COMMAND's exit
 * status. The listener comes first because its socket path goes into the chain handed to COMMAND,
 * and a failure there ends the call before a child exists.
 */
#include "resident/resident.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "resident/caller_terminal.h"
#include "resident/pty_session.h"
#include "resident/resident_host.h"
#include "resident/signals.h"
#include "resident/terminal_guard.h"

namespace velmo {

namespace {

TerminalSize terminal_size(int fd, winsize& size) {
  // The fallback is written into size as well, so the pseudo-terminal and the host start from the
  // same 25 by 80.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = 25;
    size.ws_col = 80;
  }
  return {size.ws_row, size.ws_col};
}

}  // namespace

int install_resident(VelmoState& state, const std::vector<std::string>& command,
                     const std::string& runtime_directory) {
  std::string socket_path = runtime_directory + "/kit-" + std::to_string(::getpid()) + ".sock";
  KitListener listener(socket_path, state.settings.hotkey_scan_code, PROGRAM_NAME);
  if (!listener.listening()) {
    std::fprintf(stderr, "velmo: %s\n", listener.error().c_str());
    return 1;
  }
  termios settings{};
  ::tcgetattr(STDIN_FILENO, &settings);
  winsize size{};
  TerminalSize terminal = terminal_size(STDIN_FILENO, size);

  sigset_t wait_mask = install_signal_handlers();
  PtySession session = start_command(command, &settings, &size,
                                     extend_kit_chain(socket_path, std::getenv(KIT_VARIABLE)));
  if (!session.error.empty()) {
    std::fprintf(stderr, "velmo: %s\n", session.error.c_str());
    return 1;
  }
  listener.check_callers_with(callers_on_terminal(pty_slave_device(session.master.get()),
                                                  runtime_directory));
  // Raw mode waits until COMMAND has started, so the error messages above still print on a
  // terminal in its normal mode.
  RawModeGuard raw(STDIN_FILENO);
  // The master descriptor moves into the host here; code that needs session.master must come
  // earlier.
  ResidentHost host(state, std::move(session.master), session.child, listener,
                    settings.c_cc[VERASE], terminal, wait_mask);
  return host.run();
}

}  // namespace velmo
