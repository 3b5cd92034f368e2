// Whether a process asking a resident copy sits on that copy's terminal. The
// installed check belongs to one terminal: a VELMO_KIT inherited into a tmux
// server or a terminal emulator started from inside velmo must not stop velmo
// there, while a copy nested inside this one still counts as on it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/unix/kit/kit_listener.h"
#include "host/unix/platform/platform.h"

namespace velmo {

using platform::ProcessEntry;

// What the check needs to know of the running processes.
class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  virtual std::optional<ProcessEntry> entry(pid_t pid) const = 0;
  // The process is a resident velmo copy (it wraps its COMMAND in a terminal of its own).
  virtual bool is_velmo_copy(pid_t pid) const = 0;
};

// True when the caller's controlling terminal is own_terminal, or a terminal
// nested inside it: walking up from the caller, each time the terminal changes
// the process sitting on the outer one must be a velmo copy, until the walk
// reaches own_terminal. A session with no terminal on the way (a tmux server,
// a daemon) or any other program owning a terminal ends the walk: not ours.
bool caller_on_terminal(pid_t caller, dev_t own_terminal, const ProcessTable& processes);

// The running processes as the system shows them (platform.h). A velmo copy is
// a process running this same executable, or one with a kit socket of its own
// in runtime_directory.
class SystemProcessTable final : public ProcessTable {
 public:
  explicit SystemProcessTable(std::string runtime_directory);
  // False where the system does not tell.
  static bool available();
  std::optional<ProcessEntry> entry(pid_t pid) const override;
  bool is_velmo_copy(pid_t pid) const override;

 private:
  std::string runtime_directory_;
};

// The device of the pseudo-terminal whose master is `master`; 0 when unknown.
dev_t pty_slave_device(int master);

// The check a resident copy gives its listener. Where the system cannot tell a
// caller's terminal (no process table, or the copy's own terminal unknown), every
// caller is answered as before: the name and the hotkey alone decide.
KitCallerCheck callers_on_terminal(dev_t own_terminal, std::string runtime_directory);

}  // namespace velmo
