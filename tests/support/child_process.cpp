/*
 * Runs a body in a forked child and reduces its end to one number for the parent.
 */
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo::testing {

int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stream buffers inherited from the parent.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool become_nobody() {
  // The groups go first: once setuid has given up root, changing them would be refused.
  return ::setgroups(0, nullptr) == 0 && ::setgid(NOGROUP) == 0 && ::setuid(NOBODY) == 0;
}

bool as_nobody(const std::function<bool()>& body) {
  return in_child([&] { return become_nobody() && body() ? 0 : 1; }) == 0;
}

}  // namespace velmo::testing
