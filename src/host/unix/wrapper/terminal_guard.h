// The outer terminal in raw mode for as long as velmo is resident.
#pragma once

#include <termios.h>

namespace velmo {

class RawModeGuard {
 public:
  explicit RawModeGuard(int fd);
  ~RawModeGuard();
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

  // Puts the settings back now rather than at the end of the scope.
  void restore();
  // Raw mode again, after a stop during which the shell had the terminal.
  void reapply();
  bool active() const { return active_; }
  const termios& original() const { return original_; }

 private:
  int fd_;
  bool active_ = false;
  termios original_{};
  termios raw_{};
};

}  // namespace velmo
