// COMMAND's output on its way to the terminal: one thread reads it, a second
// writes it and a third puts it through the ProgramScreen, so that reading the
// next piece overlaps writing the last one and emulating it (the relay then
// runs as fast as its slowest part, not as the sum of all three). Every byte
// reaches the screen in order, but after the terminal has been given it, never
// in its way. While the pop-up is open the output is kept aside instead, in
// bounded memory, and COMMAND never waits for it. All of it lives in fixed
// buffers that hand their pages back once the output has been quiet a moment,
// so a flood leaves nothing behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "host/unix/relay/program_screen.h"
#include "host/unix/relay/page_buffer.h"
#include "host/unix/unique_fd.h"

namespace velmo {

class OutputRelay {
 public:
  // wake_fd is written to (one byte) when the master side closes or the terminal
  // stops taking output, so that a thread waiting in poll notices.
  OutputRelay(int master_fd, int terminal_fd, int wake_fd, ProgramScreen& screen);
  ~OutputRelay();
  OutputRelay(const OutputRelay&) = delete;
  OutputRelay& operator=(const OutputRelay&) = delete;

  void start();
  // Sends what is queued, puts it through the screen and ends the threads.
  void stop();

  // Runs f with the ProgramScreen and the terminal to itself: everything COMMAND
  // wrote before has reached the terminal and the screen, and nothing is read
  // meanwhile.
  template <typename F>
  void exclusive(F&& f) {
    hold([this] { return terminal_idle() && screen_idle(); }, f);
  }
  // The same for the terminal alone (the pop-up's frames): the screen may still
  // be catching up with a flood meanwhile.
  template <typename F>
  void exclusive_terminal(F&& f) {
    hold([this] { return terminal_idle(); }, f);
  }

  // Called inside exclusive(): from now on COMMAND's output is kept, not sent.
  void keep_output();
  // Called inside exclusive(): sending resumes. replay(kept, cut) gets what was
  // kept, and whether its beginning had to be dropped to stay within bounds;
  // the bytes are gone once it returns.
  template <typename F>
  void resume_output(F&& replay) {
    keeping_ = false;
    replay(kept_.contents(), kept_.cut());
    kept_.release();
  }

  // What the pop-up keeps at most for replay: only the most recent part beyond it.
  static constexpr std::size_t KEEP_LIMIT = 1024 * 1024;

  bool master_closed() const { return master_closed_; }
  bool terminal_closed() const { return terminal_closed_; }

 private:
  // A caller that waits for the relay to be idle keeps new output back until
  // it has had its turn: a flood would otherwise keep it waiting to its end.
  template <typename Idle, typename F>
  void hold(Idle idle, F& f) {
    std::unique_lock lock(mutex_);
    ++holders_;
    changed_.wait(lock, idle);
    --holders_;
    f();
    changed_.notify_all();
  }
  bool terminal_idle() const { return (queue_.empty() && !writing_) || terminal_closed_; }
  bool screen_idle() const { return backlog_.empty() && !emulating_; }

  void read_loop();
  void write_loop();
  void emulate_loop();
  bool gather(bool& closed);
  void take(const char* bytes, std::size_t count);
  void send(const char* bytes, std::size_t count);
  bool wait_for(std::unique_lock<std::mutex>& lock, PageBuffer& pending, PageBuffer& taken);
  void wake();

  int master_fd_;
  int terminal_fd_;
  int wake_fd_;
  ProgramScreen& screen_;
  UniqueFd stop_read_;   // the reader's end of a pipe that tells it to stop
  UniqueFd stop_write_;

  PageBuffer read_buffer_;  // the reader's own

  std::mutex mutex_;
  std::condition_variable changed_;
  PageBuffer queue_;         // read, not yet written
  PageBuffer batch_;         // the writer's: taken from the queue, being written
  bool writing_ = false;     // the writer holds a batch it has not finished writing
  PageBuffer backlog_;       // read, not yet through the screen
  PageBuffer emulated_;      // the emulator's: taken from the backlog, going through the screen
  bool emulating_ = false;   // the emulator holds a batch it has not finished
  int holders_ = 0;          // callers waiting in hold()
  bool keeping_ = false;
  TailBuffer kept_;
  bool stopping_ = false;
  std::atomic<bool> master_closed_{false};
  std::atomic<bool> terminal_closed_{false};

  std::thread reader_;
  std::thread writer_;
  std::thread emulator_;
};

}  // namespace velmo
