// What the Unix host needs beyond POSIX.1-2008 (with its XSI part), one
// function each. Every other file of the host is plain POSIX, which the
// portability test checks; a port writes these and nothing else.
// platform_linux.cpp answers on Linux; platform_posix.cpp is the portable
// fallback that any other system builds, with what POSIX alone can do.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>

struct winsize;

namespace velmo::platform {

// ---- descriptors

// A pipe whose ends are close-on-exec (and non-blocking if asked) from the
// start, so that no child started meanwhile by another thread inherits them.
bool make_pipe(int ends[2], bool nonblocking);
// The next connection on a listening socket, close-on-exec and non-blocking;
// -1 with errno as accept(2) sets it.
int accept_connection(int listener);
// poll(2) during which the signal mask is `mask`, atomically (ppoll). The
// fallback swaps the mask around the poll, so a signal that lands between the
// two is acted on only at the next wake-up; a port to a system without ppoll
// (macOS) adds a self-pipe that the signal handlers write to.
int poll_with_mask(pollfd* fds, nfds_t count, int timeout_ms, const sigset_t& mask);
// The descriptors this process has open, or -1 where the system cannot tell.
int descriptors_open();
// In a child between fork and exec, async-signal-safe: closes every
// descriptor from `first` on (fd_limit bounds the loop where there is no
// faster way).
void close_descriptors_from(int first, long fd_limit);

// The user (and, where told, the process; else 0) at the other end of a
// connected Unix socket; false when the system cannot say, which refuses the peer.
bool peer_credentials(int socket, uid_t& uid, pid_t& pid);

// ---- pseudo-terminals

// forkpty(3): a new pseudo-terminal with these settings and size; the child
// (return 0) has its slave as controlling terminal and standard streams.
pid_t fork_with_pseudo_terminal(int& master, const termios* settings, const winsize* size);
// The device number of a master's slave side, 0 when unknown.
dev_t slave_device(int master);

// ---- signals

// One more than the highest signal number (NSIG).
int signal_limit();

// ---- memory

// Anonymous private pages, or nullptr.
void* map_pages(std::size_t bytes);
// Gives the pages' memory back to the system; they read as zeros afterwards.
void release_pages(void* pages, std::size_t bytes);

// The last of `byte` in the first `count` bytes at `text`, or nullptr: memrchr
// where there is one, at memchr's speed.
const char* find_last_byte(const char* text, unsigned char byte, std::size_t count);

// ---- processes

struct ProcessEntry {
  pid_t parent = 0;
  dev_t terminal = 0;  // the controlling terminal's device number, 0 for none
};
// Whether the process table can be read at all.
bool process_table_available();
std::optional<ProcessEntry> process_entry(pid_t pid);
// Whether `pid` runs the very program file this process runs.
bool runs_this_program(pid_t pid);
// A path that opens the current directory of a process as that directory
// itself (not by its name, which another may take over), "" where the system
// gives none.
std::string current_directory_of(pid_t pid);

// ---- files

// Opens a directory only to walk from it (O_PATH where there is one).
int open_directory_for_walking(int at, const char* name, int extra_flags);
// A path that names an open descriptor (for linkat of an unnamed file, or to
// walk from a directory), "" where the system has none.
std::string descriptor_path(int fd);
// A new file without a name in `directory`, readable and writable, that
// descriptor_path and linkat can give a name later (O_TMPFILE); -1 with errno
// EOPNOTSUPP where the system or the file system cannot make one.
int open_unnamed_file(int directory);

}  // namespace velmo::platform
