/*
 * Runs one resident session from setup to teardown. The listener's socket comes first because its
 * path goes into COMMAND's environment, then COMMAND starts on its pseudo-terminal, and only then
 * does the outer terminal turn raw. ResidentHost's loop does the work in between. The exit status
 * and ending signal travel back in a ResidencyEnd, so that a signal is raised only after the
 * session's objects are destroyed.
 */
#include "host/unix/wrapper/resident.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/unix/kit/caller_terminal.h"
#include "host/unix/kit/shell_requests.h"
#include "host/unix/relay/emulation_size.h"
#include "host/unix/wrapper/crash_restore.h"
#include "host/unix/wrapper/pty_session.h"
#include "host/unix/wrapper/resident_host.h"
#include "host/unix/wrapper/signals.h"
#include "host/unix/wrapper/terminal_guard.h"
#include "host/unix/system_clock.h"

namespace velmo {

namespace {

TerminalSize terminal_size(int fd, winsize& size) {
  // One zero dimension discards both: 0 rows by 132 columns becomes 25 by 80 before fitting.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = 25;
    size.ws_col = 80;
  }
  const EmulationSize fitted = fit_emulation(size.ws_row, size.ws_col);
  size.ws_row = static_cast<unsigned short>(fitted.rows);
  size.ws_col = static_cast<unsigned short>(fitted.columns);
  return {size.ws_row, size.ws_col};
}

// What the resident copy leaves behind once everything it holds is closed.
struct ResidencyEnd {
  // The early returns below hand back this default, so a failed start exits with 1.
  int exit_status = 1;
  int signal = 0;
};

ResidencyEnd run_resident(VelmoState& state, SharedList& shared,
                          const std::vector<std::string>& command,
                          const std::string& runtime_directory, std::string_view printed) {
  std::string socket_path = runtime_directory + "/kit-" + std::to_string(::getpid()) + ".sock";
  KitListener listener(socket_path, state.settings.hotkey_scan_code, PROGRAM_NAME);
  if (!listener.listening()) {
    std::fprintf(stderr, "velmo: %s\n", listener.error().c_str());
    return {};
  }
  // Read before raw mode, so that COMMAND gets the user's own settings and VERASE is the user's
  // erase character.
  termios settings{};
  ::tcgetattr(STDIN_FILENO, &settings);
  winsize size{};
  TerminalSize terminal = terminal_size(STDIN_FILENO, size);

  // Before COMMAND starts: if it ends at once, its SIGCHLD stays pending until the loop's wait.
  sigset_t wait_mask = install_signal_handlers();
  PtySession session = start_command(command, &settings, &size,
                                     extend_kit_chain(socket_path, std::getenv(KIT_VARIABLE)));
  if (!session.error.empty()) {
    std::fprintf(stderr, "velmo: %s\n", session.error.c_str());
    return {};
  }
  // Needs the master while session still owns it; the host takes it below.
  listener.check_callers_with(callers_on_terminal(pty_slave_device(session.master.get()),
                                                  runtime_directory));
  RawModeGuard raw(STDIN_FILENO);
  if (raw.active()) remember_terminal_for_crash(STDIN_FILENO, STDOUT_FILENO, raw.original());
  ResidentHost host(state, shared, runtime_directory, std::move(session.master), session.child,
                    listener, settings.c_cc[VERASE], terminal, wait_mask);
  // The shell's additions and listings are served between the host's own
  // steps, on this thread, so they never meet a pop-up half way.
  SystemClock clock;
  host.when_continued([&raw] { raw.reapply(); });
  host.remember_printed(printed);
  ListRequests shell_requests(
      state, clock, shared.kept() ? &shared : nullptr, [&host] { return host.popup_open(); },
      [&host] { return host.request_hand_over(); });
  listener.serve_shell_with(&shell_requests);
  // Braces evaluate left to right, so the signal is read after run() has returned.
  ResidencyEnd end{host.run(), host.ending_signal()};
  // The listener outlives shell_requests and must not keep a pointer to it.
  listener.serve_shell_with(nullptr);
  // Restored before it is forgotten, so that a crash in between still finds the settings to put
  // back.
  raw.restore();
  forget_terminal_for_crash();
  return end;
}

}  // namespace

int install_resident(VelmoState& state, SharedList& shared,
                     const std::vector<std::string>& command,
                     const std::string& runtime_directory, std::string_view printed) {
  install_crash_handlers();
  ResidencyEnd end = run_resident(state, shared, command, runtime_directory, printed);
  // Does not return, so no destructor in the callers runs after this.
  if (end.signal != 0) end_by_signal(end.signal);
  return end.exit_status;
}

}  // namespace velmo
