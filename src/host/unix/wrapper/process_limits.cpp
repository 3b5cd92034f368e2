#include "host/unix/wrapper/process_limits.h"

#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "host/unix/kit/kit_listener.h"
#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

constexpr int TERMINAL_DESCRIPTORS = 3;
constexpr int RELAY_DESCRIPTORS = 1 + 2 + 2;  // the master, the wake and stop pipes
constexpr int LISTENER_DESCRIPTORS = 1;
constexpr int POPUP_DESCRIPTORS = 8;
constexpr int KEPT_STATE_DESCRIPTORS = 4;

// Those open now, inherited or our own: each of them keeps a number from us.
int descriptors_open() {
  const int count = platform::descriptors_open();
  return count < TERMINAL_DESCRIPTORS ? TERMINAL_DESCRIPTORS : count;
}

}  // namespace

int descriptors_needed() {
  return TERMINAL_DESCRIPTORS + RELAY_DESCRIPTORS + LISTENER_DESCRIPTORS + KIT_MAX_CONNECTIONS +
         POPUP_DESCRIPTORS + KEPT_STATE_DESCRIPTORS;
}

std::string claim_descriptors() {
  const rlim_t needed = static_cast<rlim_t>(descriptors_needed() - TERMINAL_DESCRIPTORS +
                                            descriptors_open());
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return "";
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return "";
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
    rlimit raised = limit;
    raised.rlim_cur = needed;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) return "";
  }
  return "needs " + std::to_string(needed) + " open files, the limit is " +
         std::to_string(limit.rlim_cur) + " (ulimit -n)";
}

void wait_for_foreground(int fd) {
  // An inherited SIG_IGN would make the stop below a busy loop.
  struct sigaction stop {}, inherited {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTTIN, &stop, &inherited);
  for (;;) {
    const pid_t front = ::tcgetpgrp(fd);
    const pid_t ours = ::getpgrp();
    if (front < 0 || front == ours) break;
    // The default action of SIGTTIN stops the whole group; fg continues it. An
    // orphaned group is not stopped: it waits here, without a busy loop.
    if (::kill(-ours, SIGTTIN) != 0) break;
    const timespec pause{0, 100 * 1000000L};
    if (::tcgetpgrp(fd) != ours) ::nanosleep(&pause, nullptr);
  }
  ::sigaction(SIGTTIN, &inherited, nullptr);
}

}  // namespace velmo
