// The platform on Linux: its own calls where POSIX has no atomic or cheap
// equivalent, and /proc for what POSIX cannot ask of other processes.
#include "host/unix/platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmo::platform {

namespace {

// tty_nr in /proc/PID/stat: minor in bits 0-7 and 20-31, major in bits 8-19.
dev_t decode_tty_nr(unsigned long tty_nr) {
  // For a terminal with tty_nr 0x108801, the major is 0x88 (136); the minor joins the low byte
  // 0x01 with 0x100 from the high bits, giving 257.
  unsigned int major_number = (tty_nr >> 8) & 0xfff;
  unsigned int minor_number = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
  return tty_nr == 0 ? 0 : makedev(major_number, minor_number);
}

// Compares device and inode after following links, so two paths to one file match while a
// byte-for-byte copy does not. If either stat fails, the answer is false.
bool same_file(const char* a, const char* b) {
  struct stat first {}, second {};
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string proc_path(pid_t pid, const char* leaf) {
  std::string path = "/proc/";
  path += std::to_string(pid);
  path += leaf;
  return path;
}

}  // namespace

bool make_pipe(int ends[2], bool nonblocking) {
  return ::pipe2(ends, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) == 0;
}

int accept_connection(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

bool peer_credentials(int socket, uid_t& uid, pid_t& pid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // The kernel recorded these credentials when the connection was made, so the peer cannot state
  // its own. On failure uid and pid stay untouched.
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  uid = credentials.uid;
  pid = credentials.pid;
  return true;
}

int poll_with_mask(pollfd* fds, nfds_t count, int timeout_ms, const sigset_t& mask) {
  // 1500 ms becomes 1 s and 500000000 ns. A negative timeout passes null instead, which waits
  // without limit.
  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  return ::ppoll(fds, count, timeout_ms < 0 ? nullptr : &timeout, &mask);
}

// With 0, 1 and 2 open, the directory shows four entries, the fourth being the listing itself: -1
// + 4 gives 3. The dot test skips "." and "..".
int descriptors_open() {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return -1;
  int count = -1;  // the listing's own
  while (dirent* entry = ::readdir(listing))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(listing);
  return count;
}

// closefrom needs no upper bound, so the limit is ignored.
void close_descriptors_from(int first, long) { ::closefrom(first); }

pid_t fork_with_pseudo_terminal(int& master, const termios* settings, const winsize* size) {
  return ::forkpty(&master, nullptr, const_cast<termios*>(settings), const_cast<winsize*>(size));
}

dev_t slave_device(int master) {
  char name[128];
  struct stat info {};
  // ptsname_r fills a local buffer, where ptsname would share a static one between threads.
  // st_rdev is the terminal's own number, comparable with ProcessEntry::terminal; st_dev would be
  // that of the file system holding the node.
  if (::ptsname_r(master, name, sizeof name) != 0 || ::stat(name, &info) != 0) return 0;
  return info.st_rdev;
}

int signal_limit() { return NSIG; }

void* map_pages(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
  // test for nullptr.
  return pages == MAP_FAILED ? nullptr : pages;
}

// posix_madvise's DONTNEED is only advice on Linux, and keeps the pages.
void release_pages(void* pages, std::size_t bytes) { ::madvise(pages, bytes, MADV_DONTNEED); }

const char* find_last_byte(const char* text, unsigned char byte, std::size_t count) {
  return static_cast<const char*>(::memrchr(text, byte, count));
}

bool process_table_available() { return ::access("/proc/self/stat", R_OK) == 0; }

std::optional<ProcessEntry> process_entry(pid_t pid) {
  const std::string path = proc_path(pid, "/stat");
  // The "e" makes the descriptor close-on-exec, and the unique_ptr closes the file on every return
  // below. A process that has already ended gives no file, hence nullopt.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), std::fclose);
  if (!file) return std::nullopt;
  char text[1024];
  std::size_t length = std::fread(text, 1, sizeof text - 1, file.get());
  text[length] = '\0';
  // The command name in parentheses may hold anything, spaces and ')' included.
  std::string_view line(text, length);
  std::size_t name_end = line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  char state = 0;
  int parent = 0, group = 0, session = 0;
  unsigned long tty_nr = 0;
  // Group and session are read only to reach the terminal field. From "42 (a) b) S 7 42 42 34816"
  // the scan starts after the last ')', so the parent is 7 and the terminal has major 136, minor
  // 0.
  if (std::sscanf(text + name_end + 1, " %c %d %d %d %lu", &state, &parent, &group, &session,
                  &tty_nr) != 5)
    return std::nullopt;
  return ProcessEntry{parent, decode_tty_nr(tty_nr)};
}

bool runs_this_program(pid_t pid) {
  return same_file(proc_path(pid, "/exe").c_str(), "/proc/self/exe");
}

// The kernel opens this link as the directory itself, so a removed directory
// whose name another has taken since is not the one reached.
std::string current_directory_of(pid_t pid) { return proc_path(pid, "/cwd"); }

int open_directory_for_walking(int at, const char* name, int extra_flags) {
  // O_PATH needs no read permission on the directory itself, but the descriptor cannot be used to
  // list it.
  return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extra_flags);
}

std::string descriptor_path(int fd) {
  // X_OK on a directory asks for the right to look names up in it, which opening the returned path
  // requires.
  if (::access("/proc/self/fd", X_OK) != 0) return "";
  return "/proc/self/fd/" + std::to_string(fd);
}

int open_unnamed_file(int directory) {
  // The umask still narrows 0666. Leaving out O_EXCL is what lets linkat name the file later.
  return ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

}  // namespace velmo::platform
