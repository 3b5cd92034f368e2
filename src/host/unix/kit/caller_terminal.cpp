/*
 * Decides whether a caller sits on a copy's terminal by climbing from it through its parents. The
 * climb knows processes only through a ProcessTable; the last function binds it to the system's
 * table in a check that owns that table.
 */
#include "host/unix/kit/caller_terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

// Deeper than any real tree of processes; ends a walk through a table that
// changes under it.
constexpr int MAX_ANCESTORS = 256;

}  // namespace

bool caller_on_terminal(pid_t caller, dev_t own_terminal, const ProcessTable& processes) {
  std::optional<ProcessEntry> current = processes.entry(caller);
  for (int step = 0; current && step < MAX_ANCESTORS; ++step) {
    if (current->terminal == own_terminal) return true;
    // Comes after the match, so a process on own_terminal counts even when its parent is 1.
    if (current->terminal == 0 || current->parent <= 1) return false;
    std::optional<ProcessEntry> parent = processes.entry(current->parent);
    if (!parent) return false;
    // With own_terminal 3, a shell on 7 whose parent sits on 3 passes only if that parent is a
    // velmo copy; the next step then matches 3.
    if (parent->terminal != current->terminal && !processes.is_velmo_copy(current->parent))
      return false;  // a terminal that some other program made
    current = parent;
  }
  return false;
}

SystemProcessTable::SystemProcessTable(std::string runtime_directory)
    : runtime_directory_(std::move(runtime_directory)) {}

bool SystemProcessTable::available() { return platform::process_table_available(); }

std::optional<ProcessEntry> SystemProcessTable::entry(pid_t pid) const {
  return platform::process_entry(pid);
}

bool SystemProcessTable::is_velmo_copy(pid_t pid) const {
  if (platform::runs_this_program(pid)) return true;
  std::string socket = runtime_directory_ + "/kit-" + std::to_string(pid) + ".sock";
  struct stat info {};
  // lstat, so a link to a socket does not count.
  return ::lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_uid == ::getuid();
}

dev_t pty_slave_device(int master) { return platform::slave_device(master); }

KitCallerCheck callers_on_terminal(dev_t own_terminal, std::string runtime_directory) {
  // A zero own_terminal must not reach the walk, where it would equal the 0 of a process without a
  // terminal.
  if (own_terminal == 0 || !SystemProcessTable::available())
    return [](pid_t) { return true; };
  return [own_terminal, table = SystemProcessTable(std::move(runtime_directory))](pid_t caller) {
    return caller > 0 && caller_on_terminal(caller, own_terminal, table);
  };
}

}  // namespace velmo
