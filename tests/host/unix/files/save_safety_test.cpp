// SAVE on real files when the host stands in its way: a file-size limit, a
// full disk, a directory that takes no new file, a velmo killed half way. In
// every case the old list stays byte for byte and nothing else is left beside
// it; where the save can be made, the new list stands in the old one's place.
#include <grp.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "host/unix/files/host_file_store.h"
#include "io/device_rig.h"
#include "io/list_file.h"
#include "support/child_process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

constexpr std::uint16_t RECORD = 73;

// Bytes that differ from place to place, so that a shifted or partial copy shows.
std::string list_bytes(int records, char seed) {
  std::string bytes(static_cast<std::size_t>(records) * RECORD, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(seed + k % 61);
  return bytes;
}

const std::string OLD_LIST = list_bytes(2, 'a');
const std::string NEW_LIST = list_bytes(100, 'A');

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> ONLY_THE_LIST{"THINGS.2DO"};

// As root the child becomes nobody, to whom root's directories of mode 0755
// are read-only; any other user stays who they are.
bool leave_root() {
  return ::geteuid() != 0 || become_nobody();
}

// SAVE's calls of list file access, as the command makes them, on THINGS.2DO
// in a directory: 0 the new list stands, 1 the save failed, 2 the error box
// asked (no case here is a device error).
int save_list(const std::string& directory, const std::string& bytes) {
  DeviceRig rig;
  HostFileStore store([&] { return directory; });
  FileAccess access;
  const FileChannel file{access, &store, rig.error_box};
  int failed = file_replace(file, "THINGS.2DO");
  for (std::size_t at = 0; failed == 0 && at < bytes.size(); at += RECORD)
    failed = file_write(file, bytes.data() + at, RECORD) != 0;
  failed = failed != 0 ? (file_discard(file), 1) : file_close(file);
  return rig.keys.seen.empty() ? failed : 2;
}

// A directory holding the old list. One that takes no new file is root's with
// mode 0755 and the list nobody's when we are root, else ours with mode 0555.
struct ListDirectory {
  std::string path, list;
  bool read_only;


  ListDirectory(const TempDir& scratch, const std::string& where, bool read_only_directory)
      : path(scratch / where), read_only(read_only_directory) {
    std::filesystem::create_directories(path);
    ::chmod(scratch.path().c_str(), 0711);  // nobody must reach it
    ::chmod(path.c_str(), 0755);
    list = scratch.write_file(where + "/THINGS.2DO", OLD_LIST);
    ::chmod(list.c_str(), 0644);
    if (!read_only) return;
    if (::geteuid() == 0)
      EXPECT_EQ(::chown(list.c_str(), NOBODY, NOGROUP), 0);
    else
      ::chmod(path.c_str(), 0555);
  }

  // A save by a child under a file-size limit (0: none), as the user to whom
  // the directory is read-only when it is.
  int save_in_child(const std::string& bytes, rlim_t size_limit = 0) const {
    return in_child([&] {
      if (size_limit != 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the limit shows as a short write
        const rlimit limit{size_limit, size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      }
      if (read_only && !leave_root()) return 4;
      return save_list(path, bytes);
    });
  }
};

const char* directory_kind(bool read_only) {
  return read_only ? "directory takes no new file" : "new file beside the old";
}

TEST(SaveRefused, AFileSizeLimitCostsNothing) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(directory_kind(read_only));
    TempDir scratch;
    const ListDirectory lists(scratch, "lists", read_only);
    EXPECT_EQ(lists.save_in_child(NEW_LIST, 1000), 1);
    EXPECT_EQ(read_file_bytes(lists.list), OLD_LIST);
    EXPECT_EQ(names_in(lists.path), ONLY_THE_LIST);
  }
}

TEST(SaveRefused, AFullDiskCostsNothing) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(directory_kind(read_only));
    TempDir scratch;
    const SmallDisk disk(scratch / "disk", 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system takes root";
    const ListDirectory lists(scratch, "disk/lists", read_only);
    disk.fill_with(disk.path() + "/filler");
    EXPECT_EQ(lists.save_in_child(NEW_LIST), 1);
    EXPECT_EQ(read_file_bytes(lists.list), OLD_LIST);
    EXPECT_EQ(names_in(lists.path), ONLY_THE_LIST);
  }
}

// Where no new file can be made, the old one is rewritten, longer or shorter,
// and keeps its mode and owner.
TEST(SaveInPlace, ADirectoryThatTakesNoNewFileGetsTheNewListAllTheSame) {
  for (const std::string& bytes : {NEW_LIST, list_bytes(1, 'x'), std::string()}) {
    SCOPED_TRACE(bytes.size());
    TempDir scratch;
    const ListDirectory lists(scratch, "lists", true);
    struct stat before, after;
    ASSERT_EQ(::stat(lists.list.c_str(), &before), 0);
    EXPECT_EQ(lists.save_in_child(bytes), 0);
    EXPECT_EQ(read_file_bytes(lists.list), bytes);
    EXPECT_EQ(names_in(lists.path), ONLY_THE_LIST);
    ASSERT_EQ(::stat(lists.list.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

// Without /proc a file without a name cannot be linked in, and the
// replacement is named from the start: a mount namespace of the child's own
// hides /proc for it. False where that takes privileges we lack.
bool hide_proc() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("velmo-test", "/proc", "tmpfs", 0, "size=4k") == 0;
}

// Killed before its replacement was complete, a save leaves nothing where the
// replacement has no name yet; killed later, or with a named one, what it
// left goes at the next save in the directory.
TEST(SaveKilled, NothingOutlivesASaveKilledHalfWay) {
  constexpr int NO_NAMED_WAY = 5;
  for (bool named : {false, true}) {
    for (bool complete : {false, true}) {
      SCOPED_TRACE(std::string(named ? "named" : "without a name") +
                   (complete ? ", after the close" : ", while writing"));
      TempDir scratch;
      const ListDirectory lists(scratch, "lists", false);
      const int status = in_child([&] {
        if (named && !hide_proc()) return NO_NAMED_WAY;
        HostFileStore store([&] { return lists.path; });
        if (!store.open("THINGS.2DO", OpenMode::Replace).ok()) return 1;
        store.write(NEW_LIST.data(), NEW_LIST.size());
        if (complete && !(store.sync().ok() && store.close().ok())) return 1;
        ::kill(::getpid(), SIGKILL);
        return 1;
      });
      if (status == NO_NAMED_WAY) continue;  // hiding /proc takes root
      ASSERT_EQ(status, 128 + SIGKILL);
      EXPECT_EQ(read_file_bytes(lists.list), OLD_LIST);
      if (!named && !complete) {
        EXPECT_EQ(names_in(lists.path), ONLY_THE_LIST);
      } else {
        EXPECT_EQ(names_in(lists.path).size(), 2u);  // the temporary, for the next save to find
      }
      EXPECT_EQ(save_list(lists.path, NEW_LIST), 0);
      EXPECT_EQ(read_file_bytes(lists.list), NEW_LIST);
      EXPECT_EQ(names_in(lists.path), ONLY_THE_LIST);
    }
  }
}

// A temporary of a copy that still runs may be a save under way, and names
// that only look alike are someone else's files.
TEST(SaveKilled, OnlyTemporariesOfProcessesThatAreGoneAreRemoved) {
  TempDir scratch;
  const ListDirectory lists(scratch, "lists", false);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t running = ::fork();
  if (running == 0) {
    char byte;
    ::close(hold[1]);
    (void)::read(hold[0], &byte, 1);  // until the test lets go
    ::_exit(0);
  }
  ::close(hold[0]);
  const std::string g = std::to_string(gone), r = std::to_string(running);
  std::vector<std::string> kept = {".velmo-save-" + r + "-1", ".velmo-save-" + g, ".velmo-save-" + g + "-x",
                                   "velmo-save-" + g + "-1", ".velmo-save--" + g + "-1"};
  for (const std::string& name : kept) scratch.write_file("lists/" + name, "");
  scratch.write_file("lists/.velmo-save-" + g + "-3", "stale");
  EXPECT_EQ(save_list(lists.path, NEW_LIST), 0);
  ::close(hold[1]);
  ::waitpid(running, nullptr, 0);
  kept.push_back("THINGS.2DO");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(lists.path), kept);
}

}  // namespace
}  // namespace velmo::testing
