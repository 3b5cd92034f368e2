/*
 * Holds a terminal in raw mode from construction until restore() or destruction brings the saved
 * settings back.
 */
#include "host/unix/resident/terminal_guard.h"

#include <unistd.h>

namespace velmo {

RawModeGuard::RawModeGuard(int fd) : fd_(fd) {
  if (::tcgetattr(fd_, &original_) != 0) return;
  termios raw = original_;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  raw_ = raw;
}

void RawModeGuard::reapply() {
  if (active_) ::tcsetattr(fd_, TCSANOW, &raw_);
}

RawModeGuard::~RawModeGuard() { restore(); }

void RawModeGuard::restore() {
  if (active_) ::tcsetattr(fd_, TCSADRAIN, &original_);
  // Cleared so that the destructor, after an explicit restore(), changes nothing.
  active_ = false;
}

}  // namespace velmo
