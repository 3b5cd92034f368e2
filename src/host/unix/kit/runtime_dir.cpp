#include "host/unix/kit/runtime_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velmo {

std::string runtime_directory_path(const char* xdg_runtime_dir, uid_t uid) {
  // A relative path means another place after every cd: ignored, as the XDG
  // rules ask of such a setting.
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/')
    return std::string(xdg_runtime_dir) + "/velmo";
  return "/tmp/velmo-" + std::to_string(uid);
}

RuntimeDirectory prepare_runtime_directory(const char* xdg_runtime_dir, uid_t uid) {
  RuntimeDirectory result;
  result.path = runtime_directory_path(xdg_runtime_dir, uid);

  if (::mkdir(result.path.c_str(), 0700) == 0) {
    ::chmod(result.path.c_str(), 0700);  // whatever the umask made of it
  } else if (errno != EEXIST) {
    result.error = "cannot create " + result.path + ": " + std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::lstat(result.path.c_str(), &info) != 0) {
    result.error = "cannot examine " + result.path + ": " + std::strerror(errno);
  } else if (S_ISLNK(info.st_mode)) {
    result.error = result.path + " is a symbolic link; refusing to use it";
  } else if (!S_ISDIR(info.st_mode)) {
    result.error = result.path + " is not a directory; refusing to use it";
  } else if (info.st_uid != uid) {
    result.error = result.path + " belongs to another user; refusing to use it";
  } else if ((info.st_mode & 07777) != 0700) {
    result.error = result.path + " is not private (mode must be 0700); refusing to use it";
  }
  return result;
}

}  // namespace velmo
