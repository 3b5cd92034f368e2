#include "host/unix/relay/output_relay.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>

#include "host/unix/platform/platform.h"
#include "host/unix/relay/terminal_write.h"

namespace velmo {

namespace {

constexpr std::size_t GATHER_LIMIT = 256 * 1024;
// COMMAND's output waits for a slow terminal up to this much; then COMMAND waits.
constexpr std::size_t QUEUE_LIMIT = 1024 * 1024;
// A gathering always fits beside a queue short of its limit.
constexpr std::size_t QUEUE_ROOM = QUEUE_LIMIT + GATHER_LIMIT;
// COMMAND's output waits for the screen's emulation up to this much: enough to
// keep the emulator's batches large, little enough that a caller of exclusive()
// in a flood waits a few milliseconds for the screen, not tens.
constexpr std::size_t BACKLOG_LIMIT = GATHER_LIMIT;
constexpr std::size_t BACKLOG_ROOM = BACKLOG_LIMIT + GATHER_LIMIT;
// Written by the reader itself when nothing waits before it.
constexpr std::size_t DIRECT_LIMIT = 4096;
// Output quiet this long is over: the buffers give their pages back.
constexpr int QUIET_MS = 200;

}  // namespace

OutputRelay::OutputRelay(int master_fd, int terminal_fd, int wake_fd, ProgramScreen& screen)
    : master_fd_(master_fd),
      terminal_fd_(terminal_fd),
      wake_fd_(wake_fd),
      screen_(screen),
      read_buffer_(GATHER_LIMIT),
      queue_(QUEUE_ROOM),
      batch_(QUEUE_ROOM),
      backlog_(BACKLOG_ROOM),
      emulated_(BACKLOG_ROOM),
      kept_(KEEP_LIMIT) {
  int fds[2];
  if (platform::make_pipe(fds, false)) {
    stop_read_.reset(fds[0]);
    stop_write_.reset(fds[1]);
  }
}

OutputRelay::~OutputRelay() { stop(); }

// A thread the machine refuses (a small ulimit -v) ends the start: those
// already running are stopped first, so that the failure can be reported.
void OutputRelay::start() {
  try {
    reader_ = std::thread([this] { read_loop(); });
    writer_ = std::thread([this] { write_loop(); });
    emulator_ = std::thread([this] { emulate_loop(); });
  } catch (...) {
    stop();
    throw;
  }
}

void OutputRelay::stop() {
  if (!reader_.joinable()) return;
  (void)!::write(stop_write_.get(), "x", 1);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread* thread : {&reader_, &writer_, &emulator_})
    if (thread->joinable()) thread->join();
  // What the reader took after the others had seen the stop.
  if (!queue_.empty() && !terminal_closed_) write_fully(terminal_fd_, queue_.view());
  if (!backlog_.empty()) screen_.feed(backlog_.view());
  queue_.clear();
  backlog_.clear();
}

void OutputRelay::wake() { (void)!::write(wake_fd_, "x", 1); }

// Reads what is there, up to a gathering's worth, before handing it on: while
// the writer is busy with the last gathering the next one grows, and a flood
// costs one hand-over per gathering rather than one per small read.
void OutputRelay::read_loop() {
  for (;;) {
    pollfd fds[2] = {{master_fd_, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, read_buffer_.worth_releasing() ? QUIET_MS : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      read_buffer_.release();
      continue;
    }
    if (fds[1].revents != 0) return;
    bool closed = false;
    if (gather(closed)) take(read_buffer_.data(), read_buffer_.size());
    if (closed) break;
  }
  master_closed_ = true;
  wake();
}

// True when something was read; closed once every slave side is.
bool OutputRelay::gather(bool& closed) {
  read_buffer_.clear();
  while (read_buffer_.room() > 0) {
    char* at = read_buffer_.data() + read_buffer_.size();
    ssize_t count = ::read(master_fd_, at, read_buffer_.room());
    if (count > 0) {
      read_buffer_.resize(read_buffer_.size() + static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      closed = count == 0 || errno != EAGAIN;
      break;
    }
  }
  return !read_buffer_.empty();
}

// The terminal is given the bytes first and the screen after, so that
// emulating a flood never holds up its way to the terminal.
void OutputRelay::take(const char* bytes, std::size_t count) {
  std::unique_lock lock(mutex_);
  // A full queue waits for the terminal (unless the pop-up opens meanwhile), a
  // full backlog for the screen, and both wait for a caller of hold().
  changed_.wait(lock, [this] {
    if (stopping_) return true;
    const bool terminal_room = keeping_ || terminal_closed_ || queue_.size() < QUEUE_LIMIT;
    return holders_ == 0 && terminal_room && backlog_.size() < BACKLOG_LIMIT;
  });
  if (keeping_) kept_.append(bytes, count);
  else send(bytes, count);
  // A little output with the screen idle (a key's echo) goes through it here:
  // handing it to the emulator would cost a thread's wake-up for each key. So
  // does any while only the tracker reads it (on the main screen), which is
  // cheaper than the hand-over, and all of it while the pop-up keeps it, which
  // then holds no more than the kept output and this gathering. The pop-up's
  // frames meanwhile need only the terminal, and the lock is left to them.
  if (screen_idle() && (keeping_ || count <= DIRECT_LIMIT || !screen_.emulating())) {
    emulating_ = true;
    lock.unlock();
    screen_.feed({bytes, count});
    lock.lock();
    emulating_ = false;
    // Only a caller of hold() waits for that: a key's echo wakes no other thread.
    if (holders_ > 0) changed_.notify_all();
    return;
  }
  if (backlog_.room() < count) return;  // room only lacks when stopping
  const bool was_empty = backlog_.empty();
  backlog_.append(bytes, count);
  if (was_empty) changed_.notify_all();
}

// Called with the lock held.
void OutputRelay::send(const char* bytes, std::size_t count) {
  if (terminal_closed_ || queue_.room() < count) return;  // room only lacks when stopping
  // A little output with nothing ahead of it (a key's echo, a prompt) goes out
  // from here: handing it to the writer would add a thread's wake-up to every
  // key's way back. The lock keeps it in order with the writer's batches.
  if (queue_.empty() && !writing_ && count <= DIRECT_LIMIT) {
    if (!write_fully(terminal_fd_, {bytes, count})) {
      terminal_closed_ = true;
      changed_.notify_all();
      wake();
    }
    return;
  }
  const bool was_empty = queue_.empty();
  queue_.append(bytes, count);
  if (was_empty) changed_.notify_all();  // the writer can only be waiting for an empty queue
}

// Waits for `pending` to hold something and takes it into `taken`; false when
// stopping with nothing left. A thread that waited in vain for a while gives
// both buffers' pages back.
bool OutputRelay::wait_for(std::unique_lock<std::mutex>& lock, PageBuffer& pending,
                           PageBuffer& taken) {
  auto ready = [&] { return !pending.empty() || stopping_; };
  while (!ready()) {
    if (!pending.worth_releasing() && !taken.worth_releasing()) {
      changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(QUIET_MS), ready)) {
      pending.release();
      taken.release();
    }
  }
  if (pending.empty()) return false;
  taken.swap(pending);
  pending.clear();
  return true;
}

void OutputRelay::write_loop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      writing_ = false;
      changed_.notify_all();
      if (!wait_for(lock, queue_, batch_)) return;
      writing_ = true;
      changed_.notify_all();  // the reader may wait for room in the queue
    }
    if (!write_fully(terminal_fd_, batch_.view())) {
      {
        std::lock_guard lock(mutex_);
        terminal_closed_ = true;
        writing_ = false;
      }
      changed_.notify_all();
      wake();
      return;
    }
    batch_.clear();
  }
}

// The screen is this thread's alone while it holds a batch: whoever wants it
// waits in exclusive() for the backlog to be through. The reader feeds it
// itself only while the backlog is empty, so the two never meet there.
void OutputRelay::emulate_loop() {
  std::unique_lock lock(mutex_);
  while (wait_for(lock, backlog_, emulated_)) {
    emulating_ = true;
    changed_.notify_all();  // the reader may wait for room in the backlog
    lock.unlock();
    // In pieces no longer than the reader's gatherings, which the screen took
    // whole before it had a thread of its own: libvterm's stack grows with its
    // writes.
    std::string_view rest = emulated_.view();
    while (!rest.empty()) {
      const std::size_t piece = std::min(rest.size(), GATHER_LIMIT);
      screen_.feed(rest.substr(0, piece));
      rest.remove_prefix(piece);
    }
    emulated_.clear();
    lock.lock();
    emulating_ = false;
    changed_.notify_all();
  }
}

void OutputRelay::keep_output() {
  keeping_ = true;
  kept_.clear();
}

}  // namespace velmo
