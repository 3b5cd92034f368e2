// The private directory where resident copies keep their sockets.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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

// Why a directory that is there must not be used; "" when it is fit.
std::string runtime_directory_unfit(const std::string& path, uid_t uid);

// Where copies' sockets may be, for a shell that need not share the
// terminals' environment (a cron job has no XDG_RUNTIME_DIR): the directory
// this environment names, the one a login session's runtime directory
// (login_runtime_root/UID) would hold, and the one without any; those that
// are there and fit, each once.
std::vector<std::string> runtime_directories_to_search(const char* xdg_runtime_dir, uid_t uid,
                                                       const std::string& login_runtime_root =
                                                           "/run/user");

}  // namespace velmo
