#include "host/unix/kit/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace velmo {
namespace {

class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmo-rtdir-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(base_); }
  std::string base_;
};

TEST_F(RuntimeDirTest, CreatesAPrivateDirectory) {
  // With no umask, the 0700 below must come from the code under test; a umask of 0077 would turn
  // even 0777 into 0700.
  mode_t old_mask = ::umask(0);
  RuntimeDirectory dir = prepare_runtime_directory(base_.c_str(), ::getuid());
  ::umask(old_mask);
  EXPECT_EQ(dir.error, "");
  EXPECT_EQ(dir.path, base_ + "/velmo");
  struct stat info {};
  ASSERT_EQ(::lstat(dir.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // A second start uses the same directory.
  EXPECT_EQ(prepare_runtime_directory(base_.c_str(), ::getuid()).error, "");
}

TEST_F(RuntimeDirTest, RefusesADirectoryThatIsNotPrivate) {
  std::string dir = base_ + "/velmo";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  RuntimeDirectory result = prepare_runtime_directory(base_.c_str(), ::getuid());
  EXPECT_NE(result.error.find("not private"), std::string::npos) << result.error;
}

TEST_F(RuntimeDirTest, RefusesASymbolicLinkAndAFile) {
  // The target is itself a private directory of this user, so only the link can be the ground for
  // refusal.
  std::string target = base_ + "/elsewhere";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), (base_ + "/velmo").c_str()), 0);
  EXPECT_NE(prepare_runtime_directory(base_.c_str(), ::getuid()).error.find("symbolic link"),
            std::string::npos);
  std::filesystem::remove(base_ + "/velmo");
  std::FILE* file = std::fopen((base_ + "/velmo").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_NE(prepare_runtime_directory(base_.c_str(), ::getuid()).error.find("not a directory"),
            std::string::npos);
}

TEST_F(RuntimeDirTest, RefusesADirectoryOfAnotherUser) {
  ASSERT_EQ(::mkdir((base_ + "/velmo").c_str(), 0700), 0);
  // Asking for a different owner, rather than changing the directory's, works without root rights.
  RuntimeDirectory result = prepare_runtime_directory(base_.c_str(), ::getuid() + 1);
  EXPECT_NE(result.error.find("another user"), std::string::npos) << result.error;
}

// A relative XDG_RUNTIME_DIR would name another place after every cd, where
// the shell's clients would look for the socket in vain.
TEST(RuntimeDirPath, WithoutAnAbsoluteXdgRuntimeDirItIsInTmp) {
  EXPECT_EQ(runtime_directory_path(nullptr, 1234), "/tmp/velmo-1234");
  EXPECT_EQ(runtime_directory_path("", 1234), "/tmp/velmo-1234");
  EXPECT_EQ(runtime_directory_path("run", 1234), "/tmp/velmo-1234");
  EXPECT_EQ(runtime_directory_path("./run/user", 1234), "/tmp/velmo-1234");
  EXPECT_EQ(runtime_directory_path("/run/user/1234", 1234), "/run/user/1234/velmo");
}

// A shell outside the terminals' environment (a cron job without
// XDG_RUNTIME_DIR) looks where a login session's terminals keep their sockets,
// and never in a directory that is not the user's own private one.
TEST_F(RuntimeDirTest, TheShellSearchesTheNamedTheLoginAndTheDefaultDirectories) {
  const std::string uid = std::to_string(::getuid());
  const std::string named = base_ + "/named", login_root = base_ + "/run";
  std::filesystem::create_directories(named + "/velmo");
  std::filesystem::create_directories(login_root + "/" + uid + "/velmo");
  ::chmod((named + "/velmo").c_str(), 0700);
  ::chmod((login_root + "/" + uid + "/velmo").c_str(), 0700);
  std::vector<std::string> found =
      runtime_directories_to_search(named.c_str(), ::getuid(), login_root);
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], named + "/velmo");
  EXPECT_EQ(found[1], login_root + "/" + uid + "/velmo");

  // The same directory named twice is searched once; an unfit one not at all.
  found = runtime_directories_to_search((login_root + "/" + uid).c_str(), ::getuid(), login_root);
  EXPECT_EQ(std::count(found.begin(), found.end(), login_root + "/" + uid + "/velmo"), 1);
  ::chmod((named + "/velmo").c_str(), 0755);
  found = runtime_directories_to_search(named.c_str(), ::getuid(), login_root);
  EXPECT_EQ(std::count(found.begin(), found.end(), named + "/velmo"), 0);
  EXPECT_EQ(found.front(), login_root + "/" + uid + "/velmo");
}

}  // namespace
}  // namespace velmo
