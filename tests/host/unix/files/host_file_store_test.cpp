// The host file store on real files in a scratch directory: finding names in
// any letter case, replacing a file safely, and the directory search.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/unix/files/host_file_store.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

// Exercises the host file store against real files, comparing what the store reports with what the
// directory then holds. Each test gets its own scratch directory, and the store finds its current
// directory and its drives through the two callbacks given here. Files are set up through dir,
// behind the store's back, then reached through the store under DOS-style names. The store has one
// open file at a time in these tests: it is opened, used and closed, and a replacement also needs
// a commit or an abandon to finish.
struct StoreRig {
  TempDir dir;
  // Declared after dir, whose path it copies, and read anew by the callback, so a test changes the
  // current directory by assigning to it.
  std::string current = dir.path();
  HostFileStore store{[this] { return current; },
                      [this](char letter) { return letter == 'A' ? dir / "floppy" : std::string(); }};

  std::string read_all(const char* name) {
    // The marker keeps a file that could not be opened apart from one that is empty.
    if (!store.open(name, OpenMode::Existing).ok()) return "<not opened>";
    std::string bytes(4096, '\0');
    const HostResult got = store.read(bytes.data(), bytes.size());
    store.close();
    bytes.resize(static_cast<std::size_t>(got.value));
    return bytes;
  }
  bool write_replacement(const char* name, const std::string& bytes) {
    // The order matters: the bytes are written, synced and closed before commit puts them under
    // the name. The chain stops at the first step that fails, so a failed write is never
    // committed.
    return store.open(name, OpenMode::Replace).ok() && store.write(bytes.data(), bytes.size()).ok() &&
           store.sync().ok() && store.close().ok() && store.commit().ok();
  }
  std::vector<std::string> names_found(const char* pattern, SearchScope scope = SearchScope::OrdinaryFiles) {
    std::vector<std::string> names;
    FoundFile found;
    // The search goes on from the store's own position, and the first result that is not ok, such
    // as no further match, ends the loop.
    for (HostResult r = store.find_first(pattern, scope, found); r.ok(); r = store.find_next(found))
      names.push_back(found.name);
    return names;
  }
  // Everything in the scratch directory, hidden names included.
  int entries() const {
    // The iterator skips . and .. but counts subdirectories and dot names, so a leftover temporary
    // shows up whatever it is called.
    const std::filesystem::directory_iterator all(dir.path());
    return static_cast<int>(std::distance(begin(all), end(all)));
  }
};

TEST(HostFileStore, ExistingFilesAreFoundInAnyLetterCase) {
  StoreRig rig;
  rig.dir.make_dir("Lists");
  rig.dir.write_file("Lists/Work.2do", "work");
  rig.dir.write_file("THINGS.2DO", "things");
  EXPECT_EQ(rig.read_all("things.2do"), "things");
  // Directory names are matched without regard to case too, and both kinds of slash separate them.
  EXPECT_EQ(rig.read_all("LISTS\\WORK.2DO"), "work");
  EXPECT_EQ(rig.read_all("lists/work.2do"), "work");
  EXPECT_EQ(rig.store.open("NONE.2DO", OpenMode::Existing).error, FileError::NotFound);
}

TEST(HostFileStore, AnExactNameWinsOverOneInOtherCase) {
  StoreRig rig;
  // These are two separate files only where the file system tells letter case apart, as the test
  // needs.
  rig.dir.write_file("work.2do", "lower");
  rig.dir.write_file("WORK.2DO", "upper");
  EXPECT_EQ(rig.read_all("work.2do"), "lower");
  EXPECT_EQ(rig.read_all("WORK.2DO"), "upper");
}

TEST(HostFileStore, NewFilesKeepTheNameAsTypedAndCreateEmptiesAnOldOne) {
  StoreRig rig;
  rig.dir.make_dir("lists");
  // The existing directory is matched as lists, but the new file keeps the spelling New.2do.
  ASSERT_TRUE(rig.store.open("LISTS\\New.2do", OpenMode::Create).ok());
  rig.store.write("x", 1);
  rig.store.close();
  EXPECT_EQ(read_file_bytes(rig.dir / "lists/New.2do"), "x");

  rig.dir.write_file("old.2do", "old contents");
  ASSERT_TRUE(rig.store.open("OLD.2DO", OpenMode::Create).ok());
  rig.store.close();
  EXPECT_EQ(read_file_bytes(rig.dir / "old.2do"), "");
  // Create must empty the file it found under the other spelling and not leave a second one beside
  // it.
  EXPECT_FALSE(path_exists(rig.dir / "OLD.2DO"));

  // A done file that another process has made since MARK's search stays.
  rig.dir.write_file("Done.dun", "records");
  // Unlike Create, this mode keeps what is already in the file, so the append lands after
  // "records"; where there is no file it makes one.
  ASSERT_TRUE(rig.store.open("DONE.DUN", OpenMode::CreateForAppend).ok());
  ASSERT_TRUE(rig.store.append("+1", 2).ok());
  rig.store.close();
  EXPECT_EQ(read_file_bytes(rig.dir / "Done.dun"), "records+1");
  ASSERT_TRUE(rig.store.open("NEW.DUN", OpenMode::CreateForAppend).ok());
  rig.store.close();
  EXPECT_TRUE(path_exists(rig.dir / "NEW.DUN"));
}

TEST(HostFileStore, RelativeNamesFollowTheCurrentDirectoryAndDrivesTheirMapping) {
  StoreRig rig;
  rig.dir.make_dir("shell");
  rig.dir.make_dir("floppy");
  rig.current = rig.dir / "shell";
  ASSERT_TRUE(rig.write_replacement("HERE.2DO", "here"));
  EXPECT_EQ(read_file_bytes(rig.dir / "shell/HERE.2DO"), "here");
  ASSERT_TRUE(rig.write_replacement("a:\\THERE.2DO", "there"));
  EXPECT_EQ(read_file_bytes(rig.dir / "floppy/THERE.2DO"), "there");
  // The empty mapping has to fail here; taken as a path, it could put the file in some other
  // directory.
  EXPECT_EQ(rig.store.open("B:THERE.2DO", OpenMode::Create).error, FileError::NotFound);  // no drive B
  EXPECT_EQ(rig.store.open("B:THERE.2DO", OpenMode::Replace).error, FileError::NotFound);
}

TEST(HostFileStore, OnlyRegularFilesAreOpened) {
  StoreRig rig;
  rig.dir.make_dir("folder");
  // Opening a pipe for reading normally blocks until a writer comes, so a store that opened it
  // plainly would hang the test.
  ASSERT_EQ(::mkfifo((rig.dir / "pipe.2do").c_str(), 0600), 0);
  for (OpenMode mode : {OpenMode::Existing, OpenMode::Create, OpenMode::Replace}) {
    EXPECT_FALSE(rig.store.open("folder", mode).ok());
    EXPECT_FALSE(rig.store.open("pipe.2do", mode).ok());  // and nothing hangs on it
  }
}

TEST(HostFileStore, AReplacementStandsBesideTheOldFileUntilCommitted) {
  StoreRig rig;
  const std::string target = rig.dir.write_file("THINGS.2DO", "old list");
  // The mode is set on the old file so that the check below can tell whether the replacement took
  // it over.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(rig.store.open("things.2do", OpenMode::Replace).ok());
  rig.store.write("new list", 8);
  rig.store.sync();
  rig.store.close();
  // Even written, synced and closed, the new bytes must not show under the old name before the
  // commit.
  EXPECT_EQ(read_file_bytes(target), "old list");
  ASSERT_TRUE(rig.store.commit().ok());
  EXPECT_EQ(read_file_bytes(target), "new list");
  EXPECT_FALSE(path_exists(rig.dir / "things.2do"));  // the file found, not a new one
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(rig.entries(), 1);  // no temporary left
}

TEST(HostFileStore, AnAbandonedReplacementLeavesNothingBehind) {
  StoreRig rig;
  const std::string target = rig.dir.write_file("THINGS.2DO", "old list");
  ASSERT_TRUE(rig.store.open("THINGS.2DO", OpenMode::Replace).ok());
  rig.store.write("half", 4);
  rig.store.abandon();
  EXPECT_EQ(read_file_bytes(target), "old list");
  EXPECT_EQ(rig.entries(), 1);
  // Also once closed, before the commit.
  ASSERT_TRUE(rig.store.open("THINGS.2DO", OpenMode::Replace).ok());
  // Closing does not finish a replacement: abandon still has to remove the temporary file.
  rig.store.close();
  rig.store.abandon();
  EXPECT_EQ(read_file_bytes(target), "old list");
  EXPECT_EQ(rig.entries(), 1);
}

TEST(HostFileStore, AReplacementGoesThroughSymbolicLinks) {
  StoreRig rig;
  rig.dir.make_dir("real");
  const std::string real = rig.dir.write_file("real/list.2do", "old");
  ASSERT_EQ(::symlink("real/list.2do", (rig.dir / "LINK.2DO").c_str()), 0);
  // The chain has an absolute link leading to a relative one, and the relative target counts from
  // the directory of the link that holds it.
  ASSERT_EQ(::symlink((rig.dir / "LINK.2DO").c_str(), (rig.dir / "chain.2do").c_str()), 0);
  ASSERT_TRUE(rig.write_replacement("CHAIN.2DO", "new"));
  EXPECT_EQ(read_file_bytes(real), "new");
  struct stat st;
  // lstat looks at the link itself, where stat would follow it, so this shows that the commit did
  // not put a plain file in the link's place.
  ASSERT_EQ(::lstat((rig.dir / "chain.2do").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((rig.dir / "LINK.2DO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A link to a file not yet there creates it where the link leads.
  ASSERT_EQ(::symlink("real/future.2do", (rig.dir / "future.2do").c_str()), 0);
  ASSERT_TRUE(rig.write_replacement("future.2do", "first"));
  EXPECT_EQ(read_file_bytes(rig.dir / "real/future.2do"), "first");
}

TEST(HostFileStore, SearchListsOrdinaryFilesInNameOrder) {
  StoreRig rig;
  rig.dir.write_file("b.2do", "");
  rig.dir.write_file("A.2DO", "");
  rig.dir.write_file("C.2do", "12345");
  rig.dir.write_file(".hidden.2do", "");
  rig.dir.write_file("other.dun", "");
  rig.dir.make_dir("dir.2do");
  ASSERT_EQ(::symlink("C.2do", (rig.dir / "d.2do").c_str()), 0);
  // A link counts as what it leads to: d.2do reaches an ordinary file and is listed, while e.2do
  // leads nowhere and is left out.
  ASSERT_EQ(::symlink("missing", (rig.dir / "e.2do").c_str()), 0);
  // The order ignores letter case; by plain byte values C.2do would come before b.2do.
  EXPECT_EQ(rig.names_found("*.2DO"), (std::vector<std::string>{"A.2DO", "b.2do", "C.2do", "d.2do"}));
  EXPECT_EQ(rig.names_found("*.2DO", SearchScope::WithHidden),
            (std::vector<std::string>{".hidden.2do", "A.2DO", "b.2do", "C.2do", "d.2do"}));
  FoundFile found;
  ASSERT_TRUE(rig.store.find_first("c.2DO", SearchScope::OrdinaryFiles, found).ok());
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(rig.store.find_first("*.XYZ", SearchScope::OrdinaryFiles, found).error, FileError::NotFound);
  // A directory that is missing gives the same error as a pattern without a match.
  EXPECT_EQ(rig.store.find_first("nowhere\\*.*", SearchScope::OrdinaryFiles, found).error, FileError::NotFound);
}

TEST(HostFileStore, SearchInADirectoryOrOnADrive) {
  StoreRig rig;
  rig.dir.make_dir("Lists");
  rig.dir.make_dir("floppy");
  rig.dir.write_file("Lists/work.dun", "");
  rig.dir.write_file("floppy/old.dun", "");
  rig.dir.write_file("top.dun", "");
  // The names found come back without the directory or drive that the pattern gave.
  EXPECT_EQ(rig.names_found("LISTS\\*.DUN"), std::vector<std::string>{"work.dun"});
  EXPECT_EQ(rig.names_found("A:*.DUN"), std::vector<std::string>{"old.dun"});
  EXPECT_EQ(rig.names_found((rig.dir.path() + "/*.dun").c_str()), std::vector<std::string>{"top.dun"});
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

// What SAVE compares: the same file unchanged gives the same identity; a
// change of its bytes (also one that keeps its size and time), or another
// file under its name, gives another.
TEST(HostFileStore, AFilesIdentityChangesWithItsBytesAndItsReplacement) {
  StoreRig rig;
  FileIdentity first, again, changed, replaced;
  EXPECT_EQ(rig.store.identify("THINGS.2DO", first).error, FileError::NotFound);
  const std::string path = rig.dir.write_file("THINGS.2DO", "abcdef");
  ASSERT_TRUE(rig.store.identify("things.2do", first).ok());
  ASSERT_TRUE(rig.store.identify("THINGS.2DO", again).ok());
  EXPECT_TRUE(first.known);
  EXPECT_EQ(first, again);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  rig.dir.write_file("THINGS.2DO", "abcdeF");
  // Putting the old times back, with the length still six bytes and the inode the same, leaves
  // only the hash to give the change away.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(rig.store.identify("THINGS.2DO", changed).ok());
  EXPECT_EQ(changed.inode, first.inode);
  EXPECT_EQ(changed.modified, first.modified);
  EXPECT_NE(changed.hash, first.hash);
  // Now the bytes are the first ones again, so the hash matches and the inode must tell. It
  // differs because the new file is made while the old one still exists.
  ASSERT_TRUE(rig.write_replacement("THINGS.2DO", "abcdef"));
  ASSERT_TRUE(rig.store.identify("THINGS.2DO", replaced).ok());
  EXPECT_EQ(replaced.hash, first.hash);
  EXPECT_NE(replaced.inode, first.inode);
}

}  // namespace
}  // namespace velmo::testing
