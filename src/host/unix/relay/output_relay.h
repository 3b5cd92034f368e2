// COMMAND's output on its way to the terminal: one thread reads it and a second
// writes it, so that reading the next piece overlaps writing the last one (the
// relay then runs as fast as its slower half, not as the sum of both). Every
// byte also goes through the CommandScreen, in order, as it is read. While the
// pop-up is open the output is kept aside instead, in bounded memory, and
// COMMAND never waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "host/unix/relay/command_screen.h"
#include "host/unix/unique_fd.h"

namespace velmo {

class OutputRelay {
 public:
  // wake_fd is written to (one byte) when the master side closes or the terminal
  // stops taking output, so that a thread waiting in poll notices.
  OutputRelay(int master_fd, int terminal_fd, int wake_fd, CommandScreen& screen);
  ~OutputRelay();
  OutputRelay(const OutputRelay&) = delete;
  OutputRelay& operator=(const OutputRelay&) = delete;

  void start();
  // Sends what is queued and ends both threads.
  void stop();

  // Runs f with the CommandScreen and the terminal to itself: everything COMMAND
  // wrote before has reached the terminal, and nothing is read meanwhile.
  template <typename F>
  void exclusive(F&& f) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || terminal_closed_; });
    f();
  }

  // Called inside exclusive(): from now on COMMAND's output is kept, not sent.
  void keep_output();
  // Called inside exclusive(): sending resumes; returns what was kept, and
  // whether its beginning had to be dropped to stay within bounds.
  std::string resume_output(bool& cut);

  bool master_closed() const { return master_closed_; }
  bool terminal_closed() const { return terminal_closed_; }

 private:
  void read_loop();
  void write_loop();
  void take(const char* bytes, std::size_t count);
  void wake();

  int master_fd_;
  int terminal_fd_;
  int wake_fd_;
  CommandScreen& screen_;
  UniqueFd stop_read_;   // the reader's end of a pipe that tells it to stop
  UniqueFd stop_write_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string queue_;        // read, not yet written
  bool writing_ = false;     // the writer holds a batch it has not finished writing
  bool keeping_ = false;
  std::string kept_;
  bool kept_cut_ = false;
  bool stopping_ = false;
  std::atomic<bool> master_closed_{false};
  std::atomic<bool> terminal_closed_{false};

  std::thread reader_;
  std::thread writer_;
};

}  // namespace velmo
