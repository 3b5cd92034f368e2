/*
 * Chooses, creates and checks the per-user directory that holds the sockets.
 * prepare_runtime_directory makes sure of one path and reports why it cannot be used, while
 * runtime_directories_to_search creates nothing and keeps only the candidates that pass the same
 * runtime_directory_unfit check.
 */
#include "host/unix/kit/runtime_dir.h"

#include <sys/stat.h>

#include <algorithm>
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

std::string runtime_directory_unfit(const std::string& path, uid_t uid) {
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and the next test could never match.
  if (::lstat(path.c_str(), &info) != 0) return "cannot examine " + path + ": " + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return path + " is a symbolic link; refusing to use it";
  if (!S_ISDIR(info.st_mode)) return path + " is not a directory; refusing to use it";
  if (info.st_uid != uid) return path + " belongs to another user; refusing to use it";
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is refused as well.
  if ((info.st_mode & 07777) != 0700)
    return path + " is not private (mode must be 0700); refusing to use it";
  return "";
}

RuntimeDirectory prepare_runtime_directory(const char* xdg_runtime_dir, uid_t uid) {
  RuntimeDirectory result;
  result.path = runtime_directory_path(xdg_runtime_dir, uid);

  // Only a directory created here has its mode set; one that was there already is left as it is
  // and judged below.
  if (::mkdir(result.path.c_str(), 0700) == 0) {
    ::chmod(result.path.c_str(), 0700);  // whatever the umask made of it
  } else if (errno != EEXIST) {
    result.error = "cannot create " + result.path + ": " + std::strerror(errno);
    return result;
  }
  result.error = runtime_directory_unfit(result.path, uid);
  return result;
}

std::vector<std::string> runtime_directories_to_search(const char* xdg_runtime_dir, uid_t uid,
                                                       const std::string& login_runtime_root) {
  std::vector<std::string> found;
  for (const std::string& path :
       {runtime_directory_path(xdg_runtime_dir, uid),
        runtime_directory_path((login_runtime_root + "/" + std::to_string(uid)).c_str(), uid),
        runtime_directory_path(nullptr, uid)}) {
    // With XDG_RUNTIME_DIR at /run/user/1000 and uid 1000, the first two candidates are the same
    // path.
    if (std::find(found.begin(), found.end(), path) != found.end()) continue;
    if (runtime_directory_unfit(path, uid).empty()) found.push_back(path);
  }
  return found;
}

}  // namespace velmo
