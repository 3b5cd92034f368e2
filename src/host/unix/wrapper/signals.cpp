#include "host/unix/wrapper/signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

// Process-wide by nature: a signal handler has nowhere else to put what it saw.
volatile std::sig_atomic_t resized_flag = 0;
volatile std::sig_atomic_t child_flag = 0;
volatile std::sig_atomic_t continued_flag = 0;
volatile std::sig_atomic_t terminate_signal = 0;

// Their default is to do nothing, to stop velmo (job control, which keeps the
// terminal as it is), or they cannot be caught; the crash signals have their
// own handler; the ignored ones are below.
constexpr std::initializer_list<int> NOT_ENDING = {
    SIGCHLD, SIGWINCH, SIGCONT, SIGURG,  SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGKILL,
    SIGSEGV, SIGBUS,   SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE, SIGXFSZ};

// A closed pipe is an error return like any other; a save past the file-size
// limit must come back as a short write, which SAVE reports.
constexpr std::initializer_list<int> IGNORED = {SIGPIPE, SIGXFSZ};

bool ends_velmo(int sig) {
  for (int other : NOT_ENDING)
    if (sig == other) return false;
  return true;
}

void on_signal(int sig) {
  if (sig == SIGWINCH) resized_flag = 1;
  else if (sig == SIGCHLD) child_flag = 1;
  else if (sig == SIGCONT) continued_flag = 1;
  else if (terminate_signal == 0) terminate_signal = sig;
}

// Every signal the relay takes: the ending ones, SIGWINCH, SIGCHLD and SIGCONT
// (which continues velmo whatever its handler does).
sigset_t taken_signals() {
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, SIGWINCH);
  sigaddset(&taken, SIGCHLD);
  sigaddset(&taken, SIGCONT);
  for (int sig = 1; sig < platform::signal_limit(); ++sig) {
    if (sig > SIGSYS && sig < SIGRTMIN) continue;  // the C library's own
    if (ends_velmo(sig)) sigaddset(&taken, sig);
  }
  return taken;
}

}  // namespace

sigset_t install_signal_handlers() {
  sigset_t taken = taken_signals();
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig = 1, limit = platform::signal_limit(); sig < limit; ++sig)
    if (sigismember(&taken, sig) == 1) ::sigaction(sig, &action, nullptr);
  for (int sig : IGNORED) ::signal(sig, SIG_IGN);

  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &taken, &previous);
  for (int sig = 1, limit = platform::signal_limit(); sig < limit; ++sig)
    if (sigismember(&taken, sig) == 1) sigdelset(&previous, sig);
  return previous;
}

SignalFlags take_signal_flags() {
  SignalFlags flags;
  flags.resized = resized_flag != 0;
  flags.child_changed = child_flag != 0;
  flags.continued = continued_flag != 0;
  flags.terminate = terminate_signal;
  resized_flag = 0;
  child_flag = 0;
  continued_flag = 0;
  terminate_signal = 0;
  return flags;
}

void end_by_signal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::raise(sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the pending signal ends the process here
  ::_exit(128 + sig);
}

}  // namespace velmo
