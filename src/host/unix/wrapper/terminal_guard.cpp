#include "host/unix/wrapper/terminal_guard.h"

#include <unistd.h>

namespace velmo {

namespace {

// What cfmakeraw does, which POSIX leaves out: no input processing, no
// output processing, no echo, no signals from keys, eight-bit characters.
void make_raw(termios& mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
}

}  // namespace

RawModeGuard::RawModeGuard(int fd) : fd_(fd) {
  if (::tcgetattr(fd_, &original_) != 0) return;
  termios raw = original_;
  make_raw(raw);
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
  active_ = false;
}

}  // namespace velmo
