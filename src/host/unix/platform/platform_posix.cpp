// The platform as POSIX.1-2008 alone allows: what every port starts from.
// Where POSIX has no way (another process's terminal or directory), the
// answer is "unknown", and the callers fall back as they do when the
// process table cannot be read.
#include "host/unix/platform/platform.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace velmo::platform {

namespace {

bool set_flags(int fd, bool nonblocking) {
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
  return !nonblocking || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

}  // namespace

bool make_pipe(int ends[2], bool nonblocking) {
  if (::pipe(ends) != 0) return false;
  if (set_flags(ends[0], nonblocking) && set_flags(ends[1], nonblocking)) return true;
  ::close(ends[0]);
  ::close(ends[1]);
  return false;
}

int accept_connection(int listener) {
  const int fd = ::accept(listener, nullptr, nullptr);
  if (fd >= 0 && !set_flags(fd, true)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// POSIX has no call for it; the BSDs and macOS have getpeereid, which a port
// to them puts here. Without it no peer is trusted.
bool peer_credentials(int, uid_t&, pid_t&) { return false; }

int poll_with_mask(pollfd* fds, nfds_t count, int timeout_ms, const sigset_t& mask) {
  sigset_t before;
  ::pthread_sigmask(SIG_SETMASK, &mask, &before);
  const int ready = ::poll(fds, count, timeout_ms);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ready;
}

int descriptors_open() { return -1; }

void close_descriptors_from(int first, long fd_limit) {
  for (long fd = first; fd < fd_limit; ++fd) ::close(static_cast<int>(fd));
}

pid_t fork_with_pseudo_terminal(int& master, const termios* settings, const winsize* size) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  const char* name = nullptr;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || (name = ::ptsname(master)) == nullptr) {
    ::close(master);
    return -1;
  }
  const pid_t child = ::fork();
  if (child != 0) {
    if (child < 0) ::close(master);
    return child;
  }
  ::setsid();
  const int slave = ::open(name, O_RDWR);  // the first terminal a session leader opens is its own
  if (slave < 0) ::_exit(127);
#ifdef TIOCSCTTY
  ::ioctl(slave, TIOCSCTTY, 0);
#endif
  if (settings != nullptr) ::tcsetattr(slave, TCSANOW, settings);
  if (size != nullptr) ::ioctl(slave, TIOCSWINSZ, size);
  ::close(master);
  for (int stream = 0; stream < 3; ++stream) ::dup2(slave, stream);
  if (slave > 2) ::close(slave);
  return 0;
}

dev_t slave_device(int master) {
  const char* name = ::ptsname(master);
  struct stat info {};
  if (name == nullptr || ::stat(name, &info) != 0) return 0;
  return info.st_rdev;
}

int signal_limit() {
#ifdef SIGRTMAX
  return SIGRTMAX + 1;
#else
  return 65;
#endif
}

namespace {

// Private pages of /dev/zero are anonymous memory by another name, where the
// system's headers keep MAP_ANON out of a strict POSIX build.
void* zero_pages(void* at, std::size_t bytes, int flags) {
#ifdef MAP_ANON
  return ::mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANON | flags, -1, 0);
#else
  const int zero = ::open("/dev/zero", O_RDWR | O_CLOEXEC);
  if (zero < 0) return MAP_FAILED;
  void* pages = ::mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | flags, zero, 0);
  ::close(zero);
  return pages;
#endif
}

}  // namespace

void* map_pages(std::size_t bytes) {
  void* pages = zero_pages(nullptr, bytes, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

// Mapping fresh pages over the old ones is the one POSIX way to be sure that
// they are given back.
void release_pages(void* pages, std::size_t bytes) { zero_pages(pages, bytes, MAP_FIXED); }

const char* find_last_byte(const char* text, unsigned char byte, std::size_t count) {
  for (std::size_t k = count; k > 0; --k)
    if (static_cast<unsigned char>(text[k - 1]) == byte) return text + k - 1;
  return nullptr;
}

bool process_table_available() { return false; }

std::optional<ProcessEntry> process_entry(pid_t) { return std::nullopt; }

bool runs_this_program(pid_t) { return false; }

std::string current_directory_of(pid_t) { return ""; }

int open_directory_for_walking(int at, const char* name, int extra_flags) {
  return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags);
}

std::string descriptor_path(int) { return ""; }

int open_unnamed_file(int) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace velmo::platform
