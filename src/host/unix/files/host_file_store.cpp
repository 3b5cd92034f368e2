#include "host/unix/files/host_file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "host/unix/files/file_errors.h"
#include "host/unix/files/save_temporaries.h"
#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

constexpr int TEMPORARY_NAME_TRIES = 100;
// Every open of a file the walk found, whatever its access: see open_plain.
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
constexpr int PLAIN_FLAGS = O_RDWR | OPEN_FLAGS;

HostResult failed_with_errno() { return failed(errno); }

}  // namespace

HostFileStore::HostFileStore(DirectorySource current_directory, DriveLookup drives)
    : current_directory_(std::move(current_directory)),
      drives_(std::move(drives)),
      pid_(::getpid()),
      user_(::geteuid()),
      group_(::getegid()) {
  system_calls_ = 3;
}

HostFileStore::~HostFileStore() { abandon(); }

// A drive's directory, or the current directory, and the rest of the name
// with '/' between its components, to be walked from there.
bool HostFileStore::locate(std::string_view name, std::string& base, std::string& relative) const {
  base.clear();
  relative.clear();
  if (const char letter = dos_drive_letter(name); letter != 0) {
    base = drives_ ? drives_(letter) : std::string();
    if (base.empty()) return false;
    name.remove_prefix(2);
    // The drive's own root is its directory.
    while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
  } else if (current_directory_) {
    base = current_directory_();
  }
  for (char c : name) relative += c == '\\' ? '/' : c;
  return true;
}

HostResult HostFileStore::walk(std::string_view name, WalkedPath& walked) {
  std::string base, relative;
  if (!locate(name, base, relative) || relative.empty()) return failed(ENOENT);
  return walker_.walk(base, relative, walked);
}

HostResult HostFileStore::keep_if_regular(int fd) {
  UniqueFd file(fd);
  struct stat st;
  ++system_calls_;
  if (::fstat(fd, &st) != 0) return failed_with_errno();
  if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  fd_ = std::move(file);
  return {};
}

HostResult HostFileStore::open_plain(WalkedPath& walked, OpenMode mode) {
  const bool creating = mode == OpenMode::Create || mode == OpenMode::CreateForAppend;
  if (!walked.exists && !creating) return failed(ENOENT);
  // Never blocking: a name that turns out to be a pipe or a device is refused
  // after the open instead of hanging the pop-up in it. O_NOFOLLOW: the walk
  // has followed what may be followed, and a link put there since is not.
  int flags = PLAIN_FLAGS;
  if (creating) flags |= O_CREAT;
  if (mode == OpenMode::Create) flags |= O_TRUNC;
  ++system_calls_;
  const int fd = ::openat(walked.directory.get(), walked.leaf.c_str(), flags, 0666);
  if (fd < 0) return failed(errno == ELOOP ? EACCES : errno);
  return keep_if_regular(fd);
}

// The file a replacement takes the place of is where the walk led: through
// links that may be followed to the file they lead to, else the name found
// in other letter case, else the name as typed.
HostResult HostFileStore::open_replacement(WalkedPath& walked) {
  const struct stat& st = walked.status;
  const bool found = walked.exists;
  if (found && !S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (found) {
    ++system_calls_;
    if (::faccessat(walked.directory.get(), walked.leaf.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
      return failed_with_errno();
  }
  directory_ = std::move(walked.directory);
  target_ = walked.leaf;
  remove_stale_temporaries(directory_.get(), pid_, system_calls_);
  bool unsupported = false;
  HostResult made = open_unnamed(unsupported);
  if (unsupported) made = open_named();
  if (made.error == FileError::Denied && found) return open_in_place(made.error);
  if (!made.ok()) return made;
  if (found) {
    ++system_calls_;
    (void)::fchmod(fd_.get(), st.st_mode & 07777);
    if (st.st_uid != user_ || st.st_gid != group_) {
      ++system_calls_;
      (void)::fchown(fd_.get(), st.st_uid, st.st_gid);  // only root may; others keep their own
    }
  }
  return {};
}

// Linking a file without a name in goes through its descriptor's path: the
// other way, by its descriptor alone, is for privileged processes only.
bool HostFileStore::unnamed_links_possible() {
  if (unnamed_links_ < 0) {
    ++system_calls_;
    unnamed_links_ = platform::descriptor_path(STDIN_FILENO).empty() ? 0 : 1;
  }
  return unnamed_links_ == 1;
}

HostResult HostFileStore::open_unnamed(bool& unsupported) {
  if (unnamed_links_possible()) {
    ++system_calls_;
    const int fd = platform::open_unnamed_file(directory_.get());
    if (fd >= 0) {
      fd_.reset(fd);
      replacing_ = Replacement::Unnamed;
      linked_ = false;
      return {};
    }
    // The file system, or a kernel that predates it, cannot make one.
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return failed_with_errno();
  }
  unsupported = true;
  return failed(EOPNOTSUPP);
}

// A name of this process's own that nothing else in the directory has yet.
template <class Make>
HostResult HostFileStore::with_fresh_name(Make&& make) {
  for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
    const std::string name = save_temporary_name(pid_, ++serial_);
    ++system_calls_;
    if (make(name)) {
      temporary_ = name;
      return {};
    }
    if (errno != EEXIST) return failed_with_errno();
  }
  return failed(EEXIST);
}

HostResult HostFileStore::open_named() {
  return with_fresh_name([&](const std::string& name) {
    const int fd = ::openat(directory_.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    fd_.reset(fd);
    replacing_ = Replacement::Named;
    return true;
  });
}

// The complete replacement gets its name only now, for the rename.
HostResult HostFileStore::link_unnamed() {
  const std::string by_descriptor = platform::descriptor_path(fd_.get());
  HostResult linked = with_fresh_name([&](const std::string& name) {
    return ::linkat(AT_FDCWD, by_descriptor.c_str(), directory_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
  linked_ = linked.ok();
  return linked;
}

HostResult HostFileStore::open_in_place(FileError refused) {
  ++system_calls_;
  const int fd = ::openat(directory_.get(), target_.c_str(), PLAIN_FLAGS);
  if (fd < 0) return failed_with_errno();
  if (HostResult kept = keep_if_regular(fd); !kept.ok()) return kept;
  // Without room reserved first, a rewrite in place could cost the old file.
  if (in_place_.check_reservable(fd_.get()) != 0) {
    fd_.reset();
    return HostResult{0, refused};
  }
  in_place_.start(fd_.get());
  replacing_ = Replacement::InPlace;
  return {};
}

HostResult HostFileStore::open(const char* name, OpenMode mode) {
  abandon();
  WalkedPath walked;
  if (HostResult found = walk(name, walked); !found.ok()) return found;
  if (mode == OpenMode::Replace) return open_replacement(walked);
  return open_plain(walked, mode);
}

// Only regular files are open, where a short read means the end of the file.
HostResult HostFileStore::read(char* destination, std::size_t count) {
  if (replacing_ == Replacement::InPlace) {
    std::size_t delivered = 0;
    const int error = in_place_.read(destination, count, delivered);
    return HostResult{static_cast<std::int64_t>(delivered), file_error(error)};
  }
  for (;;) {
    ++system_calls_;
    const ssize_t n = ::read(fd_.get(), destination, count);
    if (n >= 0) return HostResult{n, FileError::None};
    if (errno != EINTR) return failed_with_errno();
  }
}

HostResult HostFileStore::seek(std::uint64_t position) {
  if (replacing_ == Replacement::InPlace) {
    in_place_.seek(position);
    return {};
  }
  ++system_calls_;
  if (::lseek(fd_.get(), static_cast<off_t>(position), SEEK_SET) < 0) return failed_with_errno();
  return {};
}

HostResult HostFileStore::write(const char* source, std::size_t count) {
  if (replacing_ == Replacement::InPlace) {
    const int error = in_place_.write(source, count);
    return HostResult{error == 0 ? static_cast<std::int64_t>(count) : 0, file_error(error)};
  }
  std::size_t done = 0;
  while (done < count) {
    ++system_calls_;
    const ssize_t n = ::write(fd_.get(), source + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return HostResult{static_cast<std::int64_t>(done), file_error(errno)};
    if (n == 0) return HostResult{static_cast<std::int64_t>(done), FileError::NoSpace};
    done += static_cast<std::size_t>(n);
  }
  return HostResult{static_cast<std::int64_t>(done), FileError::None};
}

HostResult HostFileStore::truncate(std::uint64_t length) {
  if (replacing_ == Replacement::InPlace) return HostResult{0, file_error(in_place_.truncate(length))};
  ++system_calls_;
  if (::ftruncate(fd_.get(), static_cast<off_t>(length)) != 0) return failed_with_errno();
  return {};
}

namespace {

// Held while one record goes to the end of a shared file. A file system
// without locks still gets the append, as it would from any other program.
class AppendLock {
 public:
  AppendLock(int fd, std::uint64_t& calls) : fd_(fd) {
    int locked;
    do {
      ++calls;
      locked = ::flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    held_ = locked == 0;
    error_ = held_ || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL ? 0 : errno;
  }
  ~AppendLock() {
    if (held_) (void)::flock(fd_, LOCK_UN);
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  int error() const { return error_; }

 private:
  int fd_;
  bool held_ = false;
  int error_ = 0;
};

}  // namespace

HostResult HostFileStore::append(const char* source, std::size_t count) {
  if (replacing_ == Replacement::InPlace) return FileStore::append(source, count);
  AppendLock lock(fd_.get(), system_calls_);
  if (lock.error() != 0) return failed(lock.error());
  system_calls_ += 2;
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags < 0 || ((flags & O_APPEND) == 0 && ::fcntl(fd_.get(), F_SETFL, flags | O_APPEND) != 0))
    return failed_with_errno();
  // Under the lock nothing but this append moves the end, so what lies
  // beyond it after a failure is this append's own.
  const HostResult end = size();
  if (!end.ok()) return end;
  HostResult written = write(source, count);
  if (written.ok()) return written;
  if (written.value > 0) (void)truncate(static_cast<std::uint64_t>(end.value));
  written.value = 0;
  return written;
}

HostResult HostFileStore::size() {
  if (replacing_ == Replacement::InPlace) return HostResult{static_cast<std::int64_t>(in_place_.size())};
  struct stat st;
  ++system_calls_;
  if (::fstat(fd_.get(), &st) != 0) return failed_with_errno();
  return HostResult{static_cast<std::int64_t>(st.st_size)};
}

// A rewrite in place is carried out here: it is what reaches the device.
HostResult HostFileStore::sync() {
  if (replacing_ == Replacement::InPlace) return HostResult{0, file_error(in_place_.apply())};
  ++system_calls_;
  if (::fsync(fd_.get()) != 0) return failed_with_errno();
  return {};
}

// The descriptor is gone whatever close says, so a failed close cannot be
// repeated: its error is the caller's to report. A rewrite in place keeps its
// descriptor until the commit, to put the old contents back when there is none.
HostResult HostFileStore::close() {
  if (!fd_.valid()) return {};
  if (replacing_ == Replacement::InPlace) return HostResult{0, file_error(in_place_.apply())};
  if (replacing_ == Replacement::Unnamed && !linked_) {
    if (HostResult linked = link_unnamed(); !linked.ok()) {
      fd_.reset();  // and with it the unnamed file
      replacing_ = Replacement::None;
      return linked;
    }
  }
  ++system_calls_;
  if (::close(fd_.release()) != 0 && errno != EINTR) return failed_with_errno();
  return {};
}

HostResult HostFileStore::commit() {
  if (replacing_ == Replacement::None) return {};
  if (HostResult closed = close(); !closed.ok()) return closed;
  if (replacing_ == Replacement::InPlace) {
    in_place_.finish();
    ++system_calls_;
    fd_.reset();  // after the sync, a close has nothing left to report
    replacing_ = Replacement::None;
    return {};
  }
  ++system_calls_;
  if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), target_.c_str()) != 0)
    return failed_with_errno();
  replacing_ = Replacement::None;
  // The new name reaches the disk with the directory; a failure here leaves
  // the complete new file in place, so it is not reported.
  ++system_calls_;
  UniqueFd directory(::openat(directory_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) {
    system_calls_ += 2;  // fsync and the close
    (void)::fsync(directory.get());
  }
  return {};
}

void HostFileStore::abandon() {
  if (replacing_ == Replacement::InPlace) {
    in_place_.roll_back();
    in_place_.finish();
  }
  if (fd_.valid()) {
    ++system_calls_;
    fd_.reset();
  }
  const bool named = replacing_ == Replacement::Named || (replacing_ == Replacement::Unnamed && linked_);
  if (named) {
    ++system_calls_;
    (void)::unlinkat(directory_.get(), temporary_.c_str(), 0);
  }
  replacing_ = Replacement::None;
  directory_.reset();
}

namespace {

// FNV-1a over the bytes of the file, from where it is read.
int hash_of_contents(int fd, std::uint64_t& hash, std::uint64_t& calls) {
  hash = 14695981039346656037ull;
  char buffer[8192];
  for (;;) {
    ++calls;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t k = 0; k < n; ++k) hash = (hash ^ static_cast<unsigned char>(buffer[k])) * 1099511628211ull;
  }
}

}  // namespace

HostResult HostFileStore::identify(const char* name, FileIdentity& identity) {
  WalkedPath walked;
  if (HostResult found = walk(name, walked); !found.ok()) return found;
  if (!walked.exists) return failed(ENOENT);
  ++system_calls_;
  UniqueFd file(::openat(walked.directory.get(), walked.leaf.c_str(), O_RDONLY | OPEN_FLAGS));
  if (!file.valid()) return failed_with_errno();
  struct stat st;
  ++system_calls_;
  if (::fstat(file.get(), &st) != 0) return failed_with_errno();
  if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  std::uint64_t hash = 0;
  if (const int error = hash_of_contents(file.get(), hash, system_calls_); error != 0) return failed(error);
  const std::int64_t modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity = FileIdentity{true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size), modified, hash};
  return {};
}

HostResult HostFileStore::list_matches(int directory, std::string_view name_pattern, SearchScope scope,
                                       std::vector<FoundFile>& entries) {
  DIR* dir = ::fdopendir(directory);
  if (dir == nullptr) {
    ::close(directory);
    return failed_with_errno();
  }
  const int dir_fd = ::dirfd(dir);
  int error = 0;
  system_calls_ += 2;  // the getdents calls of a directory of a few hundred names
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (hidden_name(name) && scope != SearchScope::WithHidden) continue;
    if (!dos_name_matches(name_pattern, name)) continue;
    struct stat st;
    ++system_calls_;
    // Not followed: a link is listed only where it may be followed, and for
    // what it leads to.
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      WalkedPath walked;
      // Where the system cannot name the directory by its descriptor, links
      // are left out rather than followed from a name that may have moved.
      const std::string here = platform::descriptor_path(dir_fd);
      if (here.empty() || !walker_.walk(here, entry->d_name, walked).ok() || !walked.exists) continue;
      st = walked.status;
    }
    if (!S_ISREG(st.st_mode)) continue;
    entries.push_back(FoundFile{std::string(name), static_cast<std::uint64_t>(st.st_size),
                                (st.st_mode & 0222) == 0});
  }
  ++system_calls_;
  ::closedir(dir);
  return error != 0 ? failed(error) : HostResult{};
}

HostResult HostFileStore::find_first(const char* pattern, SearchScope scope, FoundFile& found) {
  search_.start({});
  const PatternParts parts = split_pattern(pattern);
  std::string base, relative;
  if (!locate(parts.directory, base, relative)) return failed(ENOENT);
  UniqueFd directory;
  const HostResult opened = walker_.open_directory(base, relative.empty() ? "." : relative, directory);
  if (!opened.ok()) return opened;
  std::vector<FoundFile> entries;
  HostResult listed = list_matches(directory.release(), parts.name, scope, entries);
  if (!listed.ok()) return listed;
  search_.start(std::move(entries));
  return find_next(found);
}

HostResult HostFileStore::find_next(FoundFile& found) {
  return search_.next(found) ? HostResult{} : failed(ENOENT);
}

}  // namespace velmo
