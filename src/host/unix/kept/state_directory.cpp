/*
 * Chooses the path of the private directory, then makes it and opens it. Each step answers with a
 * text, empty when the directory is fit; the owner and mode checks are made on the opened
 * descriptor, not the path.
 */
#include "host/unix/kept/state_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

// Reads errno, so it must directly follow the call that failed.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Every missing directory on the way, private like the last one.
void make_parents(const std::string& path) {
  // For /home/u/state/velmo this makes /home, /home/u and /home/u/state. Failures are passed over,
  // since existing parents fail too; a missing path shows at the lstat.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string state_directory_path(const char* state_home, const char* home) {
  if (state_home != nullptr && state_home[0] == '/') return std::string(state_home) + "/velmo";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/velmo";
  return "";
}

std::string open_state_directory(const std::string& path, uid_t uid, UniqueFd& directory) {
  if (path.empty()) return "no home directory to keep it in (HOME is not set)";
  make_parents(path);
  // Only a directory made here gets its mode set; an older one with wider bits is refused below.
  if (::mkdir(path.c_str(), 0700) == 0) ::chmod(path.c_str(), 0700);  // whatever the umask made of it
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return failure("cannot examine", path);
  if (S_ISLNK(info.st_mode)) return path + " is a symbolic link; refusing to use it";
  if (!S_ISDIR(info.st_mode)) return path + " is not a directory; refusing to use it";
  // Opened without following a link, so that what was examined is what is used.
  directory.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory.valid() || ::fstat(directory.get(), &info) != 0)
    return failure("cannot open", path);
  if (info.st_uid != uid) return path + " belongs to another user; refusing to use it";
  // Mode 0750 leaves 050 here and is refused.
  if ((info.st_mode & 077) != 0) return path + " is open to other users; refusing to use it";
  return "";
}

}  // namespace velmo
