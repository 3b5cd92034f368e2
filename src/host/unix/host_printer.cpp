#include "host/unix/host_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

PrinterStatus status_of_errno(int error) {
  return error == ENOSPC ? PrinterStatus::OutOfPaper : PrinterStatus::Offline;
}

int milliseconds_until(Clock::time_point deadline) {
  auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// True once fd can take bytes (or has something to report), false at the deadline.
bool wait_writable(int fd, Clock::time_point deadline) {
  for (;;) {
    int left = milliseconds_until(deadline);
    if (left == 0) return false;
    pollfd waiting{fd, POLLOUT, 0};
    int ready = ::poll(&waiting, 1, left);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void pause_for(milliseconds time) {
  timespec request{0, static_cast<long>(time.count()) * 1000000L};
  ::nanosleep(&request, nullptr);
}

// While the job is written, a command that stopped reading must make the write
// fail, not end velmo.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// A descriptor kept clear of 0-2, which the child's dup2 calls write over.
UniqueFd above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return UniqueFd(fd);
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return UniqueFd(moved);
}

// In the child between fork and exec: only async-signal-safe calls.
void close_above_standard_streams(long fd_limit) {
  platform::close_descriptors_from(STDERR_FILENO + 1, fd_limit);
}

[[noreturn]] void exec_print_command(const char* command, int input, int discard, long fd_limit) {
  ::setsid();  // no terminal, and a process group of its own to end it by
  ::dup2(input, STDIN_FILENO);
  ::dup2(discard, STDOUT_FILENO);
  ::dup2(discard, STDERR_FILENO);
  close_above_standard_streams(fd_limit);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int sig = 1, limit = platform::signal_limit(); sig < limit; ++sig)
    ::sigaction(sig, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  ::_exit(127);
}

// Writes the whole job into the pipe, waiting while it is full; false when the
// command stopped reading or the deadline came first.
bool feed_job(int fd, std::string_view job, Clock::time_point deadline) {
  SigpipeIgnored sigpipe;
  while (!job.empty()) {
    ssize_t count = ::write(fd, job.data(), job.size());
    if (count > 0) {
      job.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      if (!wait_writable(fd, deadline)) return false;
    } else if (count < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

enum class Ending { Succeeded, Failed, StillRunning };

Ending wait_for_exit(pid_t pid, Clock::time_point deadline) {
  milliseconds pause{1};
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::Succeeded : Ending::Failed;
    if (done < 0 && errno != EINTR) return Ending::Failed;
    int left = milliseconds_until(deadline);
    if (left == 0) return Ending::StillRunning;
    pause_for(std::min(pause, milliseconds{left}));
    pause = std::min(pause * 2, milliseconds{20});
  }
}

void end_process_group(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);  // in case it had not made its own group yet
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Runs the command with the job on its standard input: Ready only when it took
// every byte and exited with status 0 within the time given.
PrinterStatus run_print_command(const std::string& command, std::string_view job,
                                milliseconds time_allowed) {
  const Clock::time_point deadline = Clock::now() + time_allowed;
  int ends[2];
  if (!platform::make_pipe(ends, false)) return PrinterStatus::Offline;
  UniqueFd read_end = above_standard_streams(ends[0]);
  UniqueFd write_end = above_standard_streams(ends[1]);
  UniqueFd discard = above_standard_streams(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!read_end.valid() || !write_end.valid() || !discard.valid()) return PrinterStatus::Offline;
  const long fd_limit = ::sysconf(_SC_OPEN_MAX);

  pid_t pid = ::fork();
  if (pid < 0) return PrinterStatus::Offline;
  if (pid == 0) exec_print_command(command.c_str(), read_end.get(), discard.get(), fd_limit);
  read_end.reset();
  discard.reset();

  ::fcntl(write_end.get(), F_SETFL, ::fcntl(write_end.get(), F_GETFL) | O_NONBLOCK);
  bool fed = feed_job(write_end.get(), job, deadline);
  write_end.reset();  // the end of the job: the command sees end of file
  Ending ending = wait_for_exit(pid, deadline);
  if (ending == Ending::StillRunning) end_process_group(pid);
  return fed && ending == Ending::Succeeded ? PrinterStatus::Ready : PrinterStatus::Offline;
}

}  // namespace

std::unique_ptr<PrinterSink> make_host_printer(const char* setting, milliseconds deadline) {
  std::string_view name = setting == nullptr || *setting == '\0' ? DEFAULT_PRINTER : setting;
  if (name.front() == '|')
    return std::make_unique<CommandPrinterSink>(std::string(name.substr(1)), deadline);
  return std::make_unique<FilePrinterSink>(std::string(name), deadline);
}

// ---------------------------------------------------------------- a device or file

FilePrinterSink::FilePrinterSink(std::string path, milliseconds deadline)
    : path_(std::move(path)), deadline_(deadline) {}

// Non-blocking, so that neither a FIFO without a reader nor a stalled device
// can hold the pop-up; the waiting is done by poll, against the deadline.
PrinterStatus FilePrinterSink::open_device() {
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                  0666);
  if (fd < 0) return status_of_errno(errno);
  fd_.reset(fd);
  return PrinterStatus::Ready;
}

PrinterResult FilePrinterSink::write(std::span<const char> bytes) {
  PrinterResult result;
  if (bytes.empty()) return result;
  if (!fd_.valid()) {
    result.status = open_device();
    if (result.status != PrinterStatus::Ready) return result;
  }
  Clock::time_point deadline = Clock::now() + deadline_;
  while (result.taken < bytes.size()) {
    ssize_t count = ::write(fd_.get(), bytes.data() + result.taken, bytes.size() - result.taken);
    if (count > 0) {
      result.taken += static_cast<std::size_t>(count);
      deadline = Clock::now() + deadline_;
    } else if (count < 0 && errno == EAGAIN) {
      if (!wait_writable(fd_.get(), deadline)) result.status = PrinterStatus::Offline;
    } else if (count == 0) {
      result.status = PrinterStatus::Offline;
    } else if (errno != EINTR) {
      result.status = status_of_errno(errno);
    }
    if (result.status != PrinterStatus::Ready) break;
  }
  // A failed device is opened afresh for the retry; appending carries on after
  // the bytes it did take.
  if (result.status != PrinterStatus::Ready) fd_.reset();
  return result;
}

PrinterStatus FilePrinterSink::end_printout() {
  fd_.reset();
  return PrinterStatus::Ready;
}

void FilePrinterSink::drop_printout() { fd_.reset(); }

// ---------------------------------------------------------------- a command

CommandPrinterSink::CommandPrinterSink(std::string command, milliseconds deadline)
    : command_(std::move(command)), deadline_(deadline) {
  job_.reserve(16 * 1024);  // a whole list's printout, so printing does not allocate
}

PrinterResult CommandPrinterSink::write(std::span<const char> bytes) {
  job_.append(bytes.data(), bytes.size());
  return {bytes.size(), PrinterStatus::Ready};
}

PrinterStatus CommandPrinterSink::end_printout() {
  if (job_.empty()) return PrinterStatus::Ready;
  // An empty command would throw the job away and call it printed.
  if (command_.find_first_not_of(" \t") == std::string::npos) return PrinterStatus::Offline;
  PrinterStatus status = run_print_command(command_, job_, deadline_);
  if (status == PrinterStatus::Ready) job_.clear();
  return status;
}

void CommandPrinterSink::drop_printout() { job_.clear(); }

}  // namespace velmo
