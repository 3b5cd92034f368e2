/*
 * Tells whether a process sits on a given terminal by walking up its parents through /proc.
 * callers_on_terminal builds the closure a listener calls with a peer's pid; it owns a
 * ProcProcessTable and runs caller_on_terminal against it. Nothing is cached, so every call reads
 * the processes as they are then, and an entry that cannot be read ends the walk with a refusal.
 */
#include "host/unix/kit/caller_terminal.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace velmo {

namespace {

// Deeper than any real tree of processes; ends a walk through a table that
// changes under it.
constexpr int MAX_ANCESTORS = 256;

// tty_nr in /proc/PID/stat: minor in bits 0-7 and 20-31, major in bits 8-19.
dev_t decode_tty_nr(unsigned long tty_nr) {
  // The minor's upper bits start at bit 20 and shift down by 12 to land at bit 8. For example
  // 0x8801 gives major 0x88 (136) and minor 1, while 0x108801 gives minor 257.
  unsigned int major_number = (tty_nr >> 8) & 0xfff;
  unsigned int minor_number = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
  return tty_nr == 0 ? 0 : makedev(major_number, minor_number);
}

bool same_file(const char* a, const char* b) {
  struct stat first {}, second {};
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

bool caller_on_terminal(pid_t caller, dev_t own_terminal, const ProcessTable& processes) {
  std::optional<ProcessEntry> current = processes.entry(caller);
  for (int step = 0; current && step < MAX_ANCESTORS; ++step) {
    if (current->terminal == own_terminal) return true;
    // Parent 1 or 0 is the top of the tree, so nothing further up can match.
    if (current->terminal == 0 || current->parent <= 1) return false;
    std::optional<ProcessEntry> parent = processes.entry(current->parent);
    if (!parent) return false;
    // This runs before the parent's terminal is compared with own_terminal, so even a parent
    // sitting directly on it must be a velmo copy when the terminal changes there.
    if (parent->terminal != current->terminal && !processes.is_velmo_copy(current->parent))
      return false;  // a terminal that some other program made
    current = parent;
  }
  return false;
}

ProcProcessTable::ProcProcessTable(std::string runtime_directory)
    : runtime_directory_(std::move(runtime_directory)) {}

bool ProcProcessTable::available() { return ::access("/proc/self/stat", R_OK) == 0; }

std::optional<ProcessEntry> ProcProcessTable::entry(pid_t pid) const {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), std::fclose);
  if (!file) return std::nullopt;
  char text[1024];
  std::size_t length = std::fread(text, 1, sizeof text - 1, file.get());
  text[length] = '\0';
  // The command name in parentheses may hold anything, spaces and ')' included.
  std::string_view line(text, length);
  // The last ')' ends the name, because only a state letter and numbers follow: in "7 (a) b) S 1"
  // the fields start at "S".
  std::size_t name_end = line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  char state = 0;
  int parent = 0, group = 0, session = 0;
  unsigned long tty_nr = 0;
  if (std::sscanf(text + name_end + 1, " %c %d %d %d %lu", &state, &parent, &group, &session,
                  &tty_nr) != 5)
    return std::nullopt;
  return ProcessEntry{parent, decode_tty_nr(tty_nr)};
}

bool ProcProcessTable::is_velmo_copy(pid_t pid) const {
  std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  if (same_file(exe.c_str(), "/proc/self/exe")) return true;
  std::string socket = runtime_directory_ + "/kit-" + std::to_string(pid) + ".sock";
  struct stat info {};
  // lstat does not follow links, so a symbolic link to a socket does not count.
  return ::lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_uid == ::getuid();
}

dev_t pty_slave_device(int master) {
  char name[128];
  struct stat info {};
  if (::ptsname_r(master, name, sizeof name) != 0 || ::stat(name, &info) != 0) return 0;
  return info.st_rdev;
}

KitCallerCheck callers_on_terminal(dev_t own_terminal, std::string runtime_directory) {
  if (own_terminal == 0 || !ProcProcessTable::available())
    return [](pid_t) { return true; };
  return [own_terminal, table = ProcProcessTable(std::move(runtime_directory))](pid_t caller) {
    // A pid of 0 means that the system did not tell who is asking.
    return caller > 0 && caller_on_terminal(caller, own_terminal, table);
  };
}

}  // namespace velmo
