/*
 * Runs a program on a pseudo-terminal and gathers its raw output in one growing buffer. Only
 * read_until drains the master side, so between calls the program can fill the terminal and block.
 * The destructor kills and reaps a child that wait_exit has not collected.
 */
#include "raw_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velmo::testing {

RawTerminal::RawTerminal(const PtyOptions& options, bool nonblocking_output) {
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ != 0) return;
  // The flag sits on the open file description that forkpty shares among stdin, stdout and stderr,
  // so it affects all three.
  if (nonblocking_output) ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  for (const std::string& name : options.unset) ::unsetenv(name.c_str());
  ::setenv("TERM", "xterm-256color", 1);
  if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv;
  for (const std::string& word : options.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

RawTerminal::~RawTerminal() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void RawTerminal::send(std::string_view bytes) {
  ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool RawTerminal::read_until(std::string_view text, Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  char buffer[65536];
  // Searching again from the mark finds text split across two reads.
  while (output_.find(text, mark_) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    pollfd readable{master_, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    // On Linux the read fails with EIO once the child's side is closed, ending the wait before the
    // deadline.
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
  }
  return true;
}

int RawTerminal::wait_exit() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Keeps the destructor from signalling a reused pid.
  pid_ = -1;
  // Death by SIGKILL (9) gives 137, as in a shell.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace velmo::testing
