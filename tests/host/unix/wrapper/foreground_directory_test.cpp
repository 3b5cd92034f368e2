#include "host/unix/wrapper/foreground_directory.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace velmo {
namespace {

TEST(ForegroundDirectory, IsTheDirectoryOfTheProgramInTheForeground) {
  char pattern[] = "/tmp/velmo-fg-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string dir = std::filesystem::canonical(pattern);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  int master = -1;
  pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(1);
    (void)!::write(pipe_fds[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char ready;
  ASSERT_EQ(::read(pipe_fds[0], &ready, 1), 1);
  const std::string name = foreground_directory(master);
  EXPECT_EQ(std::filesystem::canonical(name), dir);
  // Removed, and a directory of the same name made in its place: the name
  // still leads to the removed one, never to the new one.
  ASSERT_EQ(::rmdir(dir.c_str()), 0);
  std::filesystem::create_directory(dir);
  struct stat removed, same_name;
  ASSERT_EQ(::stat(name.c_str(), &removed), 0);
  ASSERT_EQ(::stat(dir.c_str(), &same_name), 0);
  EXPECT_NE(removed.st_ino, same_name.st_ino);
  EXPECT_EQ(removed.st_nlink, 0u);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(master);
  std::filesystem::remove_all(dir);
}

TEST(ForegroundDirectory, FallsBackToVelmosOwn) { EXPECT_EQ(foreground_directory(-1), ""); }

}  // namespace
}  // namespace velmo
