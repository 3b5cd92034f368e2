// velmo on a pseudo-terminal of a test's own, without an emulator: every byte
// it writes is kept as it came and read only when the test asks (so that a
// test can let the terminal stop reading), and the test writes the
// terminal's answers itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "support/pty_harness.h"

namespace velmo::testing {

class RawTerminal {
 public:
  // nonblocking_output: the terminal's file description is made non-blocking
  // for velmo, as any program on the terminal may leave it.
  explicit RawTerminal(const PtyOptions& options, bool nonblocking_output = false);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  pid_t pid() const { return pid_; }
  void send(std::string_view bytes);
  // Reads until `text` is among what came since the last mark.
  bool read_until(std::string_view text, Timeout timeout = DEFAULT_TIMEOUT);
  void mark() { mark_ = output_.size(); }
  std::string since_mark() const { return output_.substr(mark_); }
  const std::string& output() const { return output_; }
  int wait_exit();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace velmo::testing
