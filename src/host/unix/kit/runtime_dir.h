// The private directory where resident copies keep their sockets.
#pragma once

#include <sys/types.h>

#include <string>

namespace velmo {

struct RuntimeDirectory {
  std::string path;
  std::string error;  // empty when the directory is fit to use
};

// $XDG_RUNTIME_DIR/velmo, else /tmp/velmo-UID.
std::string runtime_directory_path(const char* xdg_runtime_dir, uid_t uid);

// That directory, created with mode 0700 when missing.
// One that exists is used only when it is a real directory (not a symbolic link),
// owned by uid, with mode 0700: anything else could let another user listen in.
RuntimeDirectory prepare_runtime_directory(const char* xdg_runtime_dir, uid_t uid);

}  // namespace velmo
