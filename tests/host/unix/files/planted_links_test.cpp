// Symbolic links that another user plants where velmo reads and writes: in a
// sticky world-writable directory they are never followed (the rule the
// kernel's protected_symlinks applies, whatever the system's setting), and a
// link to another directory is followed only when it is the user's own. The
// cases with a second user run as root, which can become nobody; elsewhere
// they are skipped.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "host/unix/files/host_file_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {


// The victim's own file elsewhere, and a shared directory like /tmp
// (mode 1777, root's), private to this test.
struct SharedDirectory {
  TempDir scratch;
  std::string shared = scratch.make_dir("shared", 01777);
  std::string home = scratch.make_dir("home", 0700);
  std::string bashrc = scratch.write_file("home/.bashrc", "alias ls='ls -F'\n");
  HostFileStore store{[this] { return shared; }};

  SharedDirectory() { ::chmod(scratch.path().c_str(), 0711); }  // nobody must reach shared

  bool plant(const std::string& name, const std::string& leads_to) {
    return as_nobody([&] { return ::symlink(leads_to.c_str(), (shared + "/" + name).c_str()) == 0; });
  }
  FileError save(const char* name) {
    HostResult r = store.open(name, OpenMode::Replace);
    if (r.ok()) r = store.write("\r\nlist", 6);
    if (r.ok()) r = store.close();
    if (r.ok()) r = store.commit();
    if (!r.ok()) store.abandon();
    return r.error;
  }
};

TEST(PlantedLinks, ALinkAnotherUserPlantedInAStickyDirectoryIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user takes root";
  const struct {
    const char* name;
    OpenMode mode;
  } cases[] = {
      {"SAVE replaces", OpenMode::Replace},
      {"MARK creates", OpenMode::CreateForAppend},
      {"GET and MARK open", OpenMode::Existing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedDirectory d;
    const std::string missing = d.home + "/created";
    ASSERT_TRUE(d.plant("THINGS.2DO", d.bashrc));
    ASSERT_TRUE(d.plant("THINGS.DUN", missing));
    EXPECT_EQ(d.store.open("THINGS.2DO", c.mode).error, FileError::Denied);
    d.store.abandon();
    EXPECT_EQ(d.store.open("things.dun", c.mode).error, FileError::Denied);
    d.store.abandon();
    EXPECT_EQ(read_file_bytes(d.bashrc), "alias ls='ls -F'\n");
    EXPECT_FALSE(path_exists(missing));
    EXPECT_TRUE(std::filesystem::is_symlink(d.shared + "/THINGS.2DO"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.shared), {}), 2);
  }
}

TEST(PlantedLinks, APlantedDirectoryLinkIsNotFollowedEither) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user takes root";
  SharedDirectory d;
  ASSERT_TRUE(d.plant("lists", d.home));
  EXPECT_EQ(d.save("lists/.bashrc"), FileError::Denied);
  EXPECT_EQ(d.save("LISTS\\NEW.2DO"), FileError::Denied);
  EXPECT_EQ(read_file_bytes(d.bashrc), "alias ls='ls -F'\n");
  EXPECT_FALSE(path_exists(d.home + "/NEW.2DO"));
  FoundFile found;
  EXPECT_EQ(d.store.find_first("lists\\*.*", SearchScope::WithHidden, found).error, FileError::Denied);
}

// In a directory that is not shared, a link that the user did not make is
// followed only to a file in its own directory; the user's own links go
// anywhere (and a shared directory's owner may place links in it, as the
// kernel allows).
TEST(PlantedLinks, OnlyTheUsersOwnLinksLeadToAnotherDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user takes root";
  const struct {
    const char* name;
    const char* leads_to;
    bool others;  // the link is nobody's
    bool sticky;
    FileError error;
  } cases[] = {
      {"own link elsewhere", "../home/.bashrc", false, false, FileError::None},
      {"another's link elsewhere", "../home/.bashrc", true, false, FileError::Denied},
      {"another's link beside it", "REAL.2DO", true, false, FileError::None},
      {"the owner's link in a shared directory", "REAL.2DO", false, true, FileError::None},
      {"another's link beside it in a shared directory", "REAL.2DO", true, true, FileError::Denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedDirectory d;
    if (!c.sticky) ::chmod(d.shared.c_str(), 0755);
    const std::string real = d.scratch.write_file("shared/REAL.2DO", "old");
    const std::string link = d.shared + "/THINGS.2DO";
    ASSERT_EQ(::symlink(c.leads_to, link.c_str()), 0);
    if (c.others) {
      ASSERT_EQ(::lchown(link.c_str(), NOBODY, NOGROUP), 0);
    }
    const std::string target = std::string(c.leads_to).find('/') != std::string::npos ? d.bashrc : real;
    EXPECT_EQ(d.save("THINGS.2DO"), c.error);
    EXPECT_EQ(read_file_bytes(target) == "\r\nlist", c.error == FileError::None);
    EXPECT_TRUE(std::filesystem::is_symlink(link));  // the link itself is never replaced
  }
}

}  // namespace
}  // namespace velmo::testing
