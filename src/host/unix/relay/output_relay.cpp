#include "host/unix/relay/output_relay.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

namespace velmo {

namespace {

constexpr std::size_t GATHER_LIMIT = 256 * 1024;
// COMMAND's output waits for a slow terminal up to this much; then COMMAND waits.
constexpr std::size_t QUEUE_LIMIT = 1024 * 1024;
// What the pop-up keeps for replay; beyond it only the most recent part.
constexpr std::size_t KEEP_LIMIT = 1024 * 1024;

bool write_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

OutputRelay::OutputRelay(int master_fd, int terminal_fd, int wake_fd, CommandScreen& screen)
    : master_fd_(master_fd), terminal_fd_(terminal_fd), wake_fd_(wake_fd), screen_(screen) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    stop_read_.reset(fds[0]);
    stop_write_.reset(fds[1]);
  }
}

OutputRelay::~OutputRelay() { stop(); }

void OutputRelay::start() {
  reader_ = std::thread([this] { read_loop(); });
  writer_ = std::thread([this] { write_loop(); });
}

void OutputRelay::stop() {
  if (!reader_.joinable()) return;
  (void)!::write(stop_write_.get(), "x", 1);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
  writer_.join();
}

void OutputRelay::wake() { (void)!::write(wake_fd_, "x", 1); }

// Reads what is there, up to a gathering's worth, before handing it on: while
// the writer is busy with the last gathering the next one grows, and a flood
// costs one hand-over per gathering rather than one per small read.
void OutputRelay::read_loop() {
  static thread_local char buffer[GATHER_LIMIT];
  for (;;) {
    pollfd fds[2] = {{master_fd_, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) return;
    std::size_t gathered = 0;
    bool closed = false;
    while (gathered < sizeof buffer) {
      ssize_t count = ::read(master_fd_, buffer + gathered, sizeof buffer - gathered);
      if (count > 0) {
        gathered += static_cast<std::size_t>(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        closed = count == 0 || errno != EAGAIN;  // every slave side is closed
        break;
      }
    }
    if (gathered > 0) take(buffer, gathered);
    if (closed) break;
  }
  master_closed_ = true;
  wake();
}

void OutputRelay::take(const char* bytes, std::size_t count) {
  std::unique_lock lock(mutex_);
  // A full queue waits for the terminal, unless the pop-up opens meanwhile.
  changed_.wait(lock, [this] {
    return keeping_ || queue_.size() < QUEUE_LIMIT || stopping_ || terminal_closed_;
  });
  // Fed only now, under the same lock as the queue: whoever holds the terminal
  // in exclusive() finds the screen at the end of exactly what has been sent.
  screen_.feed({bytes, count});
  if (keeping_) {
    kept_.append(bytes, count);
    if (kept_.size() > 2 * KEEP_LIMIT) {
      kept_.erase(0, kept_.size() - KEEP_LIMIT);
      kept_cut_ = true;
    }
    return;
  }
  if (terminal_closed_) return;
  const bool was_empty = queue_.empty();
  queue_.append(bytes, count);
  if (was_empty) changed_.notify_all();  // the writer can only be waiting for an empty queue
}

void OutputRelay::write_loop() {
  std::string batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      writing_ = false;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;  // stopping, with everything sent
      batch.swap(queue_);
      queue_.clear();
      writing_ = true;
      changed_.notify_all();
    }
    if (!write_all(terminal_fd_, batch)) {
      {
        std::lock_guard lock(mutex_);
        terminal_closed_ = true;
        writing_ = false;
      }
      changed_.notify_all();
      wake();
      return;
    }
    batch.clear();
  }
}

void OutputRelay::keep_output() {
  keeping_ = true;
  kept_.clear();
  kept_cut_ = false;
}

std::string OutputRelay::resume_output(bool& cut) {
  keeping_ = false;
  cut = kept_cut_;
  kept_cut_ = false;
  std::string kept;
  kept.swap(kept_);
  return kept;
}

}  // namespace velmo
