// The last resort when velmo ends with unsaved changes: the list goes to a
// new file in a private directory of the user's, in the list file format, so
// that GET can load it again.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

#include "editor/velmo_state.h"
#include "host/unix/unique_fd.h"

namespace velmo {

struct RescuePlace {
  const char* state_home = nullptr;  // $XDG_STATE_HOME
  const char* home = nullptr;        // $HOME
  uid_t uid = 0;
  std::time_t now = 0;
  static RescuePlace from_environment();
};

struct RescueReport {
  std::string path;   // the file written
  std::string error;  // why nothing could be written
  bool attempted() const { return !path.empty() || !error.empty(); }
};

// $XDG_STATE_HOME/velmo when that is an absolute path, else ~/.local/state/velmo;
// "" without either.
std::string rescue_directory_path(const char* state_home, const char* home);

// That directory, made (with its missing parents) mode 0700, opened into
// `directory`. One that is there already must be a real directory of the
// user's own, not a symbolic link. Returns "" when it is fit, else why not.
std::string open_rescue_directory(const std::string& path, uid_t uid, UniqueFd& directory);

// The list file's name without its directory and extension, then the local
// time: THINGS.2DO at 09:05 on 24 Dec 2026 gives "THINGS-20261224-0905".
std::string rescue_file_stem(const char* list_file, const std::tm& local);

// Writes the list when it differs from the one last loaded or saved; nothing
// at all otherwise. Never replaces a file: a name in use gets a suffix.
RescueReport rescue_unsaved_list(const VelmoState& v, const RescuePlace& place);

// The line for the terminal, "" when nothing was attempted.
std::string rescue_message(const RescueReport& report);

}  // namespace velmo
