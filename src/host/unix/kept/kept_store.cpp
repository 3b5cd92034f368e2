/*
 * Keeps one state file per hotkey scan code in a directory that several processes share. The
 * constructor opens the directory and two lock files: one is held for exclusive use and carries
 * its holder's pid, the other marks running copies. read skips a file whose identity matches the
 * last one read or written and moves aside what it refuses; write fills a temporary and renames it
 * into place. Neither takes the lock, so the caller holds it around them.
 */
#include "host/unix/kept/kept_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/unix/kept/state_directory.h"

namespace velmo {

namespace {

// Far more than any state of this format; a larger file is not one.
constexpr off_t KEPT_FILE_LIMIT = 1 << 20;
// Bounds the search for a free name when several files are refused within the same second.
constexpr int MAX_ASIDE_SUFFIX = 99;

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t count = ::write(fd, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // A write that returns 0 sets no errno, and the caller builds its message from errno.
      if (count == 0) errno = ENOSPC;
      return false;
    }
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool read_all(int fd, std::vector<char>& out, std::size_t size) {
  out.resize(size);
  std::size_t at = 0;
  while (at < size) {
    ssize_t count = ::read(fd, out.data() + at, size - at);
    if (count < 0 && errno == EINTR) continue;
    // End of file before size bytes is a failure too, as when the file shrank after its size was
    // taken.
    if (count <= 0) return false;
    at += static_cast<std::size_t>(count);
  }
  return true;
}

bool starts_with(const char* text, const std::string& prefix) {
  return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

KeptPlace KeptPlace::from_environment() {
  return {std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), ::getuid()};
}

KeptStore::KeptStore(const KeptPlace& place, std::uint8_t hotkey_scan_code)
    : path_(state_directory_path(place.state_home, place.home)),
      state_name_("state-" + std::to_string(hotkey_scan_code)) {
  error_ = open_state_directory(path_, place.uid, directory_);
  if (!error_.empty()) {
    directory_.reset();
    return;
  }
  // The locks have files of their own because write replaces the state file: a lock on the old
  // file would not hold off a process that opened the new one.
  lock_ = open_lock_file(state_name_ + ".lock");
  live_ = open_lock_file(state_name_ + ".live");
  if (!lock_.valid() || !live_.valid()) {
    error_ = "cannot open a lock file in " + path_ + ": " + std::strerror(errno);
    directory_.reset();
  }
}

UniqueFd KeptStore::open_lock_file(const std::string& name) const {
  // Opened without O_TRUNC, which would wipe the pid that the present holder has written.
  return UniqueFd(::openat(directory_.get(), name.c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

bool KeptStore::try_lock() {
  if (!usable()) return false;
  // Returns at once when another holds the lock. flock goes with the open file, so a second
  // KeptStore in the same process is kept out as well.
  if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) return false;
  locked_ = true;
  return true;
}

void KeptStore::unlock() {
  if (!locked_) return;
  // The pid is erased while the lock is still held; done after the release, it could erase the
  // next holder's.
  if (::ftruncate(lock_.get(), 0) != 0) {
    // A holder named after its pop-up is asked and says it holds nothing.
  }
  ::flock(lock_.get(), LOCK_UN);
  locked_ = false;
}

void KeptStore::name_holder(pid_t pid) {
  const std::string text = std::to_string(pid) + "\n";
  if (::ftruncate(lock_.get(), 0) != 0 ||
      ::pwrite(lock_.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    // Unnamed, a hotkey elsewhere cannot ask for the list and says where it is.
  }
}

std::optional<pid_t> KeptStore::holder() const {
  // pread adds no terminator, so the last byte is left zero for strtol to stop at.
  char text[24] = {};
  ssize_t count = ::pread(lock_.get(), text, sizeof text - 1, 0);
  if (count <= 0) return std::nullopt;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  // "1234\n" gives 1234. The newline is written last, so "12" without one is taken as incomplete
  // and names nobody.
  if (end == text || *end != '\n' || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Shared marks are all taken by the running copies; only the first of them
// gets the exclusive one for a moment. What a killed writer left is removed
// then, when no writer can be at work.
bool KeptStore::mark_running() {
  // Without a usable store no other copy can be found, so this one counts as the first.
  if (!usable()) return true;
  const bool first = ::flock(live_.get(), LOCK_EX | LOCK_NB) == 0;
  if (first && try_lock()) {
    // closedir closes the descriptor it works on, so it gets a duplicate and directory_ stays
    // open.
    if (DIR* listing = ::fdopendir(::dup(directory_.get()))) {
      const std::string leftover = state_name_ + ".new-";
      while (const dirent* entry = ::readdir(listing))
        if (starts_with(entry->d_name, leftover)) ::unlinkat(directory_.get(), entry->d_name, 0);
      ::closedir(listing);
    }
    unlock();
  }
  ::flock(live_.get(), LOCK_SH);
  // The shared mark taken above lasts until live_ is closed, which the kernel also does for a
  // killed copy.
  return first;
}

KeptStore::Identity KeptStore::identity_of(const struct stat& info) {
  // Widened to 64 bits before multiplying: 2 s and 5 ns become 2000000005.
  return {info.st_dev, info.st_ino, info.st_size,
          std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

KeptStore::Reading KeptStore::read(KeptState& kept, std::time_t& changed_at,
                                   std::string& message) {
  if (!usable()) return Reading::FAILED;
  struct stat info {};
  // O_NONBLOCK keeps a FIFO under this name from stalling the open, and O_NOFOLLOW turns a
  // symbolic link into the ELOOP handled below.
  UniqueFd file(::openat(directory_.get(), state_name_.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    if (errno == ENOENT) return Reading::ABSENT;
    if (errno != ELOOP) {
      message = "cannot open " + state_path() + ": " + std::strerror(errno);
      return Reading::FAILED;
    }
    message = move_aside("a symbolic link");
    return Reading::REFUSED;
  }
  if (::fstat(file.get(), &info) != 0) {
    message = "cannot examine " + state_path() + ": " + std::strerror(errno);
    return Reading::FAILED;
  }
  // kept and changed_at are left untouched here, so the caller goes on with what it already has.
  if (identity_ && *identity_ == identity_of(info)) return Reading::UNCHANGED;
  // Checked before read_all, which sizes the buffer by st_size.
  if (!S_ISREG(info.st_mode) || info.st_size > KEPT_FILE_LIMIT) {
    message = move_aside("not a kept state");
    return Reading::REFUSED;
  }
  if (!read_all(file.get(), buffer_, static_cast<std::size_t>(info.st_size))) {
    message = "cannot read " + state_path() + ": " + std::strerror(errno);
    return Reading::FAILED;
  }
  KeptDecoding decoding = decode_kept_state(buffer_, kept, changed_at);
  if (decoding != KeptDecoding::DECODED) {
    message = move_aside(kept_decoding_text(decoding));
    return Reading::REFUSED;
  }
  // Remembered only after a sound decoding, so a file that failed is examined in full again.
  identity_ = identity_of(info);
  return Reading::READ;
}

bool KeptStore::write(const KeptState& kept, std::time_t changed_at, std::string& error) {
  if (!usable()) {
    error = error_;
    return false;
  }
  encode_kept_state(kept, changed_at, buffer_);
  // The pid keeps two processes from sharing a temporary, and the ".new-" part is what
  // mark_running looks for.
  const std::string name = state_name_ + ".new-" + std::to_string(::getpid());
  UniqueFd file(::openat(directory_.get(), name.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat info {};
  // The order matters, and the first failure ends the chain with the old state still in place.
  // fsync comes before the rename, so the name does not pass to a file whose bytes may not be on
  // disk yet. fstat needs the descriptor open, and release() lets the result of close be checked
  // without a second close.
  const bool written = file.valid() && write_all(file.get(), buffer_.data(), buffer_.size()) &&
                       ::fsync(file.get()) == 0 && ::fstat(file.get(), &info) == 0 &&
                       ::close(file.release()) == 0 &&
                       ::renameat(directory_.get(), name.c_str(), directory_.get(),
                                  state_name_.c_str()) == 0;
  if (!written) {
    // Put together before the unlink, which may change errno.
    error = "cannot write " + state_path() + ": " + std::strerror(errno);
    ::unlinkat(directory_.get(), name.c_str(), 0);
    return false;
  }
  // A rename keeps inode, size and modification time, so the identity taken before it fits the
  // file now in place.
  identity_ = identity_of(info);
  return true;
}

void KeptStore::sync_directory() {
  // write syncs the file's bytes but not its new name; the rename is sure to outlast a crash only
  // after this.
  if (usable()) ::fsync(directory_.get());
}

// Under a name of its own beside the state, never over an earlier one.
std::string KeptStore::move_aside(const char* why) {
  // Forgotten so that a later read cannot answer UNCHANGED for a file that was refused.
  identity_.reset();
  char when[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  for (int suffix = 1; suffix <= MAX_ASIDE_SUFFIX; ++suffix) {
    std::string aside = state_name_ + ".refused-" + when;
    // The first try is the bare time, the following ones end in -2, -3 and so on up to -99.
    if (suffix > 1) {
      aside += '-';
      aside += std::to_string(suffix);
    }
    // renameat would silently replace an existing file, so the name is probed first; not following
    // links makes a dangling one count as taken.
    if (::faccessat(directory_.get(), aside.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (::renameat(directory_.get(), state_name_.c_str(), directory_.get(), aside.c_str()) != 0)
      break;
    return "the kept list " + state_path() + " is " + why + "; moved aside to " + path_ + "/" +
           aside + " and not loaded";
  }
  return "the kept list " + state_path() + " is " + why + " and could not be moved aside (" +
         std::strerror(errno) + "); not loaded";
}

}  // namespace velmo
