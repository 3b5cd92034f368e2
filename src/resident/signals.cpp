#include "resident/signals.h"

#include <csignal>
#include <initializer_list>

namespace velmo {

namespace {

// Process-wide by nature: a signal handler has nowhere else to put what it saw.
volatile std::sig_atomic_t resized_flag = 0;
volatile std::sig_atomic_t child_flag = 0;
volatile std::sig_atomic_t terminate_flag = 0;

void on_signal(int sig) {
  if (sig == SIGWINCH) resized_flag = 1;
  else if (sig == SIGCHLD) child_flag = 1;
  else terminate_flag = 1;
}

}  // namespace

sigset_t install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A save past the file-size limit must come back as a short write, which SAVE
  // reports, rather than end velmo with the terminal left raw.
  ::signal(SIGXFSZ, SIG_IGN);

  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP}) sigaddset(&blocked, sig);
  ::sigprocmask(SIG_BLOCK, &blocked, &previous);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP}) sigdelset(&previous, sig);
  return previous;
}

SignalFlags take_signal_flags() {
  SignalFlags flags;
  flags.resized = resized_flag != 0;
  flags.child_changed = child_flag != 0;
  flags.terminate = terminate_flag != 0;
  resized_flag = 0;
  child_flag = 0;
  terminate_flag = 0;
  return flags;
}

}  // namespace velmo
