/*
 * Looks up a directory through a pseudo-terminal's master side, expecting that of the child
 * running there, or the test process's own for an invalid descriptor.
 */
#include "host/unix/resident/foreground_directory.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace velmo {
namespace {

TEST(ForegroundDirectory, IsTheDirectoryOfTheProgramInTheForeground) {
  char pattern[] = "/tmp/velmo-fg-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  // Symlinks are resolved because the paths are compared as text.
  std::string dir = std::filesystem::canonical(pattern);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  int master = -1;
  // The child leads a new session on this terminal, so it is in the foreground.
  pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    (void)!::write(pipe_fds[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char ready;
  // Blocks until the child has changed directory; before that it still has the inherited one.
  ASSERT_EQ(::read(pipe_fds[0], &ready, 1), 1);
  EXPECT_EQ(foreground_directory(master), dir);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(master);
  std::filesystem::remove_all(dir);
}

TEST(ForegroundDirectory, FallsBackToVelmosOwn) {
  EXPECT_EQ(foreground_directory(-1), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace velmo
