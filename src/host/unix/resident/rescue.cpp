/*
 * Saves the list to a new file as velmo ends. rescue_unsaved_list leads: it returns an empty
 * report when nothing has changed, else it finds and opens the directory, makes a file there under
 * a dated name, and writes, syncs and closes it. A step that fails puts its reason in the report
 * and ends the attempt, and rescue_message turns the report into the line for the user.
 */
#include "host/unix/resident/rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmo {

namespace {

constexpr char DEFAULT_STEM[] = "THINGS";
constexpr char RESCUE_EXTENSION[] = ".2DO";
constexpr int MAX_SUFFIX = 999;

// Reads errno, so it must run before another call can change it.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Every missing directory on the way, private like the last one.
void make_parents(const std::string& path) {
  // The search starts at 1 to pass over the root slash. For /home/u/.local it makes /home and
  // /home/u and leaves the last part to the caller. Results are ignored because a directory that
  // exists fails too; a real failure shows when the caller examines the path.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t count = ::write(fd, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the message.
      if (count == 0) errno = ENOSPC;
      return false;
    }
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

// A name nobody has used yet: STEM.2DO, else STEM-2.2DO, STEM-3.2DO, ...
UniqueFd create_new_file(int directory, const std::string& stem, std::string& name) {
  for (int suffix = 1; suffix <= MAX_SUFFIX; ++suffix) {
    name = stem;
    if (suffix > 1) name.append("-").append(std::to_string(suffix));
    name.append(RESCUE_EXTENSION);
    // O_EXCL makes the test for a free name and the creation one step, so an existing file is
    // never opened or overwritten.
    int fd = ::openat(directory, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name in use leads to the next suffix; with other errors a new name would not help.
    if (fd >= 0 || errno != EEXIST) return UniqueFd(fd);
  }
  errno = EEXIST;
  return UniqueFd();
}

}  // namespace

RescuePlace RescuePlace::from_environment() {
  return {std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), ::getuid(), std::time(nullptr)};
}

std::string rescue_directory_path(const char* state_home, const char* home) {
  if (state_home != nullptr && state_home[0] == '/') return std::string(state_home) + "/velmo";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/velmo";
  return "";
}

std::string open_rescue_directory(const std::string& path, uid_t uid, UniqueFd& directory) {
  if (path.empty()) return "no home directory to keep it in (HOME is not set)";
  make_parents(path);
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
  return "";
}

std::string rescue_file_stem(const char* list_file, const std::tm& local) {
  std::string name = list_file;
  // Backslash and colon count as separators too: C:\LISTS\WORK.2DO gives WORK, and .2DO alone
  // leaves nothing, so THINGS stands in.
  std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  if (name.empty()) name = DEFAULT_STEM;
  char when[32];
  std::strftime(when, sizeof when, "-%Y%m%d-%H%M", &local);
  return name + when;
}

RescueReport rescue_unsaved_list(const VelmoState& v, const RescuePlace& place) {
  RescueReport report;
  if (!list_unsaved(v.editor, v.list_on_file)) return report;
  const std::string path = rescue_directory_path(place.state_home, place.home);
  UniqueFd directory;
  report.error = open_rescue_directory(path, place.uid, directory);
  if (!report.error.empty()) return report;

  std::tm local{};
  ::localtime_r(&place.now, &local);
  std::string name;
  UniqueFd file = create_new_file(directory.get(), rescue_file_stem(v.settings.default_list_file.data(), local), name);
  if (!file.valid()) {
    report.error = failure("cannot create a file in", path);
    return report;
  }
  ListBytes list;
  list_file_bytes(v.editor, list);
  // The close is checked as well, since a write error may surface only there. release() gives up
  // ownership first, so that the descriptor is not closed a second time.
  if (!write_all(file.get(), list.bytes.data(), static_cast<std::size_t>(list.size)) ||
      ::fsync(file.get()) != 0 || ::close(file.release()) != 0) {
    report.error = failure("cannot write", path + "/" + name);
    ::unlinkat(directory.get(), name.c_str(), 0);  // a part of the list would only mislead
    return report;
  }
  report.path = path + "/" + name;
  return report;
}

std::string rescue_message(const RescueReport& report) {
  if (!report.path.empty()) return "velmo: the unsaved list was rescued to " + report.path + "\n";
  if (!report.error.empty())
    return "velmo: the unsaved list could not be rescued: " + report.error + "\n";
  return "";
}

}  // namespace velmo
