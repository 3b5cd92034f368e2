// The kept state of one user and hotkey on disk, in the private state
// directory: the state file itself (state-N, N the hotkey's scan code), the
// lock whose holder alone reads and writes it (state-N.lock, which also names
// the process whose pop-up holds the list), and the mark of every running
// copy (state-N.live, held shared by each for its whole life).
//
// Every write is a new file, synced and renamed over the old one, so that the
// file is always one whole state: no ending of any process leaves half of one.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "host/unix/kept/kept_format.h"
#include "host/unix/unique_fd.h"

namespace velmo {

struct KeptPlace {
  const char* state_home = nullptr;  // $XDG_STATE_HOME
  const char* home = nullptr;        // $HOME
  uid_t uid = 0;
  static KeptPlace from_environment();
};

class KeptStore {
 public:
  KeptStore(const KeptPlace& place, std::uint8_t hotkey_scan_code);

  // False when the directory cannot be used; error() says why.
  bool usable() const { return directory_.valid(); }
  const std::string& error() const { return error_; }
  const std::string& directory_path() const { return path_; }
  std::string state_path() const { return path_ + "/" + state_name_; }

  // The state's lock, taken without waiting; while it is held the state is
  // this process's alone. Taking it again while holding it succeeds.
  bool try_lock();
  void unlock();
  bool locked() const { return locked_; }
  // The pop-up that holds the lock says whose it is, for a hotkey elsewhere.
  void name_holder(pid_t pid);
  std::optional<pid_t> holder() const;

  // Marks this process as running with the hotkey, for its whole life.
  // Answers true when no other process was.
  bool mark_running();

  enum class Reading { READ, UNCHANGED, ABSENT, REFUSED, FAILED };
  // Under the lock: the state file, unless it is the one last read or written
  // here. A file that cannot be decoded is moved aside (REFUSED) and
  // `message` says where to.
  Reading read(KeptState& kept, std::time_t& changed_at, std::string& message);
  // Under the lock: the state replaced whole. False with `error` set when it
  // could not be; the old file is then as it was.
  bool write(const KeptState& kept, std::time_t changed_at, std::string& error);
  // The last write's rename made lasting through a power loss. Another
  // process sees the new file without it, so it may wait for the lock to go.
  void sync_directory();
  // Forgets which file was read last, so that the next read reads.
  void forget_identity() { identity_.reset(); }

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t changed_ns;
    bool operator==(const Identity&) const = default;
  };
  static Identity identity_of(const struct stat& info);
  std::string move_aside(const char* why);
  UniqueFd open_lock_file(const std::string& name) const;

  std::string path_;
  std::string state_name_;
  std::string error_;
  UniqueFd directory_;
  UniqueFd lock_;
  UniqueFd live_;
  bool locked_ = false;
  std::optional<Identity> identity_;
  std::vector<char> buffer_;
};

}  // namespace velmo
