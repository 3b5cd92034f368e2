/*
 * Starts COMMAND on a new pseudo-terminal and later turns its wait status into an exit code. The
 * words to run are settled before the fork. The child then resets its signals and becomes the
 * program, while the parent keeps the master side, close-on-exec and non-blocking, with the
 * child's pid.
 */
#include "host/unix/wrapper/pty_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/unix/kit/kit_protocol.h"
#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

std::vector<std::string> command_or_shell(const std::vector<std::string>& argv) {
  if (!argv.empty()) return argv;
  const char* shell = std::getenv("SHELL");
  return {shell != nullptr && shell[0] != '\0' ? shell : "/bin/sh"};
}

[[noreturn]] void exec_command(const std::vector<std::string>& words, const std::string& kit_chain) {
  ::setenv(KIT_VARIABLE, kit_chain.c_str(), 1);
  // Ignored signals and the blocked mask outlive an exec, so COMMAND would otherwise start with
  // velmo's.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD, SIGPIPE, SIGXFSZ,
                  SIGTSTP})
    ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> args;
  for (const std::string& word : words) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  // Reached only when execvp failed; _exit then skips the exit handlers and stdio buffers copied
  // from the parent.
  std::fprintf(stderr, "velmo: cannot run %s: %s\r\n", args[0], std::strerror(errno));
  ::_exit(127);
}

}  // namespace

PtySession start_command(const std::vector<std::string>& argv, const termios* settings,
                         const winsize* size, const std::string& kit_chain) {
  PtySession session;
  std::vector<std::string> words = command_or_shell(argv);
  int master = -1;
  pid_t child = platform::fork_with_pseudo_terminal(master, settings, size);
  if (child < 0) {
    session.error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return session;
  }
  // Never returns, so what follows runs in the parent alone.
  if (child == 0) exec_command(words, kit_chain);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  session.master.reset(master);
  session.child = child;
  return session;
}

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // As shells report it: death by SIGKILL (9) gives 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

}  // namespace velmo
