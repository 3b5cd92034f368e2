// The kept state on a real temporary directory: written whole and private,
// read back only when it changed, a refused file moved aside, the lock and the
// mark of the running copies between open files as between processes.
#include "host/unix/kept/kept_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "host/unix/kept/state_directory.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using testing::TempDir;

// state_home is only a path here; the store makes the directory. Members are initialised in the
// order they stand in, and place borrows the characters of state_home, so dir comes first, then
// state_home, then place.
struct KeptStoreTest : ::testing::Test {
  TempDir dir;
  std::string state_home = dir / "state";
  KeptPlace place{state_home.c_str(), nullptr, ::getuid()};
  std::unique_ptr<KeptState> kept = std::make_unique<KeptState>();
  std::unique_ptr<KeptState> read_back = std::make_unique<KeptState>();
  std::string message, error;
  std::time_t at = 0;

  // A task count of 0 is among the values the format refuses; with one task the otherwise blank
  // state can be written and read back.
  KeptStoreTest() { kept->editor.task_count = 1; }
  std::string directory() const { return state_home + "/velmo"; }
};

TEST_F(KeptStoreTest, WritesAPrivateWholeFileAndReadsItOnlyWhenItChanged) {
  // With no umask, the 0700 checked below has to come from the store itself. The mask belongs to
  // the whole process, so it goes back as soon as the constructor has made the directory.
  mode_t old_mask = ::umask(0);
  KeptStore store(place, 20);
  ::umask(old_mask);
  ASSERT_TRUE(store.usable()) << store.error();
  EXPECT_EQ(store.read(*read_back, at, message), KeptStore::Reading::ABSENT);
  ASSERT_TRUE(store.try_lock());
  kept->settings.normal_attribute = 0x1E;
  ASSERT_TRUE(store.write(*kept, 1000, error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(store.state_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(store.state_path(), directory() + "/state-20");

  // This store wrote it: nothing to read. Another one reads it.
  EXPECT_EQ(store.read(*read_back, at, message), KeptStore::Reading::UNCHANGED);
  // The other store reads while the first still holds the lock: reading does not need it.
  KeptStore other(place, 20);
  ASSERT_EQ(other.read(*read_back, at, message), KeptStore::Reading::READ) << message;
  EXPECT_EQ(read_back->settings.normal_attribute, 0x1E);
  EXPECT_EQ(at, 1000);
  EXPECT_EQ(other.read(*read_back, at, message), KeptStore::Reading::UNCHANGED);
  kept->settings.normal_attribute = 0x2F;
  ASSERT_TRUE(store.write(*kept, 2000, error));
  ASSERT_EQ(other.read(*read_back, at, message), KeptStore::Reading::READ);
  EXPECT_EQ(read_back->settings.normal_attribute, 0x2F);
  store.unlock();

  // Nothing but the state and the two locks: no new file left behind.
  EXPECT_FALSE(testing::path_exists(store.state_path() + ".new-" + std::to_string(::getpid())));
}

TEST_F(KeptStoreTest, ADamagedFileIsMovedAsideAndNeverLoaded) {
  KeptStore store(place, 20);
  ASSERT_TRUE(store.write(*kept, 1000, error));
  std::string bytes = testing::read_file_bytes(store.state_path());
  // Byte 100 lies in the payload, past the 24 bytes of the header, so one flipped bit there leaves
  // a file that is recognised but whose sum no longer fits.
  bytes[100] ^= 1;
  dir.write_file("state/velmo/state-20", bytes);
  KeptStore reader(place, 20);
  read_back->settings.normal_attribute = 0x42;
  EXPECT_EQ(reader.read(*read_back, at, message), KeptStore::Reading::REFUSED);
  EXPECT_NE(message.find("damaged; moved aside to " + directory() + "/state-20.refused-"),
            std::string::npos)
      << message;
  EXPECT_FALSE(testing::path_exists(store.state_path()));
  EXPECT_EQ(reader.read(*read_back, at, message), KeptStore::Reading::ABSENT);

  // Nine bytes: the opening letters and a 7 where the version begins, but no whole header. This
  // counts as damaged, not as another version, so the length is judged first.
  dir.write_file("state/velmo/state-20", "VELMOKPT\x07");
  EXPECT_EQ(reader.read(*read_back, at, message), KeptStore::Reading::REFUSED);
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  EXPECT_FALSE(testing::path_exists(store.state_path()));
}

TEST_F(KeptStoreTest, HotkeysKeepStatesOfTheirOwn) {
  KeptStore alt_t(place, 20), alt_q(place, 16);
  kept->settings.hotkey_scan_code = 16;
  ASSERT_TRUE(alt_q.write(*kept, 1, error));
  EXPECT_EQ(alt_t.read(*read_back, at, message), KeptStore::Reading::ABSENT);
  EXPECT_TRUE(alt_t.try_lock());
  EXPECT_TRUE(alt_q.try_lock()) << "one hotkey's pop-up does not hold the other's list";
}

TEST_F(KeptStoreTest, TheLockAndItsHolderBetweenProcesses) {
  // Two stores in one process have to shut each other out. The classic record locks of fcntl
  // belong to the process and would let both in; this lock has to belong to the open file.
  KeptStore mine(place, 20), theirs(place, 20);
  ASSERT_TRUE(mine.try_lock());
  mine.name_holder(4321);
  EXPECT_FALSE(theirs.try_lock());
  EXPECT_EQ(theirs.holder(), 4321);
  mine.unlock();
  EXPECT_EQ(theirs.holder(), std::nullopt);
  EXPECT_TRUE(theirs.try_lock());
  theirs.unlock();

  // A holder killed with the lock held leaves it free.
  pid_t child = ::fork();
  if (child == 0) {
    // The child opens a store of its own. A lock taken through the inherited mine would live on in
    // the parent, which shares that open file, and the child's death would not free it.
    KeptStore dying(place, 20);
    dying.try_lock();
    dying.name_holder(::getpid());
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine.try_lock());
}

TEST_F(KeptStoreTest, TheFirstRunningCopyKnowsItIsAloneAndClearsAKilledWritersFile) {
  {
    KeptStore first(place, 20);
    // The leftover is planted after the constructor, which makes the directory, and before
    // mark_running, which clears it when it finds itself alone.
    dir.write_file("state/velmo/state-20.new-99999", "half a state");
    EXPECT_TRUE(first.mark_running());
    EXPECT_FALSE(testing::path_exists(directory() + "/state-20.new-99999"));
    KeptStore second(place, 20);
    EXPECT_FALSE(second.mark_running());
    KeptStore other_hotkey(place, 16);
    EXPECT_TRUE(other_hotkey.mark_running());
  }
  // The marks went with the stores at the end of the block, so a newcomer is the first again.
  KeptStore after_all_ended(place, 20);
  EXPECT_TRUE(after_all_ended.mark_running());
}

TEST_F(KeptStoreTest, ADirectoryItMustNotUse) {
  const std::string elsewhere = dir.make_dir("elsewhere");
  ASSERT_EQ(::mkdir(state_home.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), directory().c_str()), 0);
  KeptStore linked(place, 20);
  EXPECT_FALSE(linked.usable());
  EXPECT_NE(linked.error().find("symbolic link"), std::string::npos) << linked.error();
  // A store that could not take its directory can still be called; its lock and its write simply
  // fail.
  EXPECT_FALSE(linked.try_lock());
  EXPECT_FALSE(linked.write(*kept, 1, error));

  ::unlink(directory().c_str());
  dir.write_file("state/velmo", "a file");
  EXPECT_NE(KeptStore(place, 20).error().find("not a directory"), std::string::npos);
  ::unlink(directory().c_str());
  dir.make_dir("state/velmo", 0755);
  EXPECT_NE(KeptStore(place, 20).error().find("open to other users"), std::string::npos);

  UniqueFd opened;
  // Asking for a user id one above our own makes our directory look like another user's, with no
  // need for root.
  EXPECT_NE(open_state_directory(elsewhere, ::getuid() + 1, opened).find("another user"),
            std::string::npos);
  EXPECT_EQ(KeptStore(KeptPlace{nullptr, nullptr, ::getuid()}, 20).error(),
            "no home directory to keep it in (HOME is not set)");
}

TEST(StateDirectory, FollowsTheStateHomeElseTheHomeDirectory) {
  EXPECT_EQ(state_directory_path("/s", "/home/u"), "/s/velmo");
  EXPECT_EQ(state_directory_path(nullptr, "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(state_directory_path("", "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(state_directory_path("relative", "/home/u"), "/home/u/.local/state/velmo");
  // With no home directory either, the path is empty: the case that the store reports above as
  // having no place to keep its state.
  EXPECT_EQ(state_directory_path(nullptr, nullptr), "");
}

}  // namespace
}  // namespace velmo
