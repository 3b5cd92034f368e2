// List file access over an in-memory store, with failures injected into the
// host calls: one file at a time, the byte stream's results, and what a
// failing disk costs.
#include <cstring>
#include <gtest/gtest.h>

#include "io/device_rig.h"
#include "io/list_file.h"
#include "support/faulty_file_store.h"
#include "support/memory_file_store.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// The tests' workbench for list files: each call goes through a channel made on the spot, so what
// must last between calls, such as which file is open, lives in the rig's members and not in the
// channel. The calls pass through `faulty` to `store`, which lets a test inject a failure at one
// end and look at the files' bytes at the other.
struct FileRig : DeviceRig {
  FileAccess access;
  MemoryFileStore store;
  FaultyFileStore faulty{store};
  // A pointer, so that a test can null it and have the next channel made without a store.
  FileStore* files = &faulty;
  FileChannel file() { return {access, files, error_box}; }

  // Turns the three outcomes of a read into a string: the bytes that came, possibly fewer than
  // asked, "" for a count of zero at the end of the file, and "<error>" for a negative result. The
  // count is narrowed to 16 bits, so it must stay within 65535.
  std::string read(int count) {
    std::string bytes(count, '\0');
    const int got = file_read(file(), bytes.data(), static_cast<std::uint16_t>(count));
    if (got < 0) return "<error>";
    bytes.resize(got);
    return bytes;
  }
  // Hands back the raw result: 0 for success, -1 with no file open. Written bytes may still be
  // waiting in the buffer, so a disk failure can first show up at the close.
  int write(const std::string& bytes) {
    return file_write(file(), bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
  int append(const std::string& bytes) {
    return file_append(file(), bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
  void answer(std::initializer_list<char> keys) {
    // The parameter hides the member of the same name, hence `this->`.
    for (char key : keys) this->keys.script.push(ascii_key(key));
  }
  // Title and message of each box shown, in order.
  std::vector<std::string> boxes() const {
    std::vector<std::string> shown;
    // The widths fit the box's fixed fields: 16 cells hold "Disk error on C:" and 23 the message,
    // so a message of 22 letters is expected with a trailing space.
    for (const Screen& s : keys.seen) shown.push_back(row_text(s, 9, 27, 16) + "|" + row_text(s, 10, 28, 23));
    return shown;
  }
};

TEST(ListFile, OneFileAtATime) {
  FileRig rig;
  rig.store.files["A.2DO"] = "first";
  rig.store.files["B.2DO"] = "second";
  ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
  EXPECT_EQ(file_open(rig.file(), "B.2DO"), 1);
  EXPECT_EQ(file_create(rig.file(), "B.2DO"), 1);
  EXPECT_EQ(file_replace(rig.file(), "B.2DO"), 1);
  // The refused create and replace must not have touched the file they named.
  EXPECT_EQ(rig.store.files["B.2DO"], "second");
  EXPECT_EQ(rig.read(10), "first");  // the first is still open and usable
  EXPECT_EQ(file_close(rig.file()), 0);
  EXPECT_EQ(rig.errors.handler_depth, 0);
  EXPECT_EQ(file_close(rig.file()), 0);  // nothing open: nothing done
  // Two closes were asked for, but the second found nothing open and must not reach the host.
  EXPECT_EQ(rig.faulty.calls(StoreCall::Close), 1);
  EXPECT_EQ(rig.read(1), "<error>");
  EXPECT_EQ(rig.write("x"), -1);
}

TEST(ListFile, ReadsGiveCountsAndZeroAtTheEnd) {
  FileRig rig;
  rig.store.files["A.2DO"] = "0123456789";
  // The name's case does not matter: "a.2do" opens the file stored as "A.2DO".
  ASSERT_EQ(file_open(rig.file(), "a.2do"), 0);
  EXPECT_EQ(rig.read(4), "0123");
  // Ten bytes asked for, six left: a short count is no error, and the next read gives zero.
  EXPECT_EQ(rig.read(10), "456789");
  EXPECT_EQ(rig.read(10), "");
  file_close(rig.file());
  EXPECT_EQ(file_open(rig.file(), "NONE.2DO"), 1);
  EXPECT_TRUE(rig.keys.seen.empty());  // a missing file is no disk error
}

TEST(ListFile, CreateEmptiesAnOldFile) {
  FileRig rig;
  rig.store.files["A.2DO"] = "old contents";
  ASSERT_EQ(file_create(rig.file(), "A.2DO"), 0);
  // Emptied by the create itself, before anything is written or closed, unlike a replacement.
  EXPECT_EQ(rig.store.files["A.2DO"], "");
  EXPECT_EQ(rig.write("new"), 0);
  EXPECT_EQ(file_close(rig.file()), 0);
  EXPECT_EQ(rig.store.files["A.2DO"], "new");
}

TEST(ListFile, SkipsAndWritesLandWhereTheStreamStands) {
  FileRig rig;
  rig.store.files["A.2DO"] = "0123456789";
  ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
  EXPECT_EQ(file_read(rig.file(), nullptr, 10), 10);  // a skip by the size
  // The skip left the stream at offset 10, the end of the file, so these bytes extend it.
  EXPECT_EQ(rig.write("AB"), 0);
  file_close(rig.file());
  EXPECT_EQ(rig.store.files["A.2DO"], "0123456789AB");

  // After a read that filled the buffer ahead, a write goes behind what was read.
  ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
  EXPECT_EQ(rig.read(2), "01");
  EXPECT_EQ(rig.write("X"), 0);
  // The X took the place of the '2' at offset 2, so reading goes on at offset 3, whatever had been
  // read ahead.
  EXPECT_EQ(rig.read(2), "34");
  file_close(rig.file());
  EXPECT_EQ(rig.store.files["A.2DO"], "01X3456789AB");
}

TEST(ListFile, AWholeListIsOneHostCallEachWay) {
  FileRig rig;
  ASSERT_EQ(file_replace(rig.file(), "LIST.2DO"), 0);
  const std::string record(73, 'r');
  for (int k = 0; k < 100; ++k) ASSERT_EQ(rig.write(record), 0);
  ASSERT_EQ(file_close(rig.file()), 0);
  // 100 records of 73 bytes are 7300 bytes, gathered in the buffer and sent in one call.
  EXPECT_EQ(rig.faulty.calls(StoreCall::Write), 1);
  EXPECT_EQ(rig.store.files["LIST.2DO"].size(), 7300u);

  ASSERT_EQ(file_open(rig.file(), "LIST.2DO"), 0);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(rig.read(73), record);
  file_close(rig.file());
  EXPECT_EQ(rig.faulty.calls(StoreCall::Read), 1);
}

TEST(ListFile, AReplacementTakesTheOldFilesPlaceOnlyAtTheClose) {
  FileRig rig;
  rig.store.files["A.2DO"] = "old";
  ASSERT_EQ(file_replace(rig.file(), "a.2do"), 0);
  EXPECT_EQ(rig.write("new"), 0);
  EXPECT_EQ(rig.store.files["A.2DO"], "old");
  EXPECT_EQ(file_close(rig.file()), 0);
  EXPECT_EQ(rig.store.files["A.2DO"], "new");
  // No second name is left behind, neither a temporary one nor one spelled in lower case.
  EXPECT_EQ(rig.store.files.size(), 1u);
}

TEST(ListFile, EveryFailureOfAReplacementKeepsTheOldFile) {
  const struct {
    const char* name;
    StoreFault fault;
    std::vector<char> answers;
    std::vector<std::string> boxes;
  } cases[] = {
      {"write fault, Abort", {StoreCall::Write, FileError::DeviceFault}, {'A'}, {"Disk error on C:|Disk error or bad disk "}},
      {"full disk", {StoreCall::Write, FileError::NoSpace, 0, 1, 100}, {}, {}},
      {"sync fault, Abort", {StoreCall::Sync, FileError::DeviceFault}, {'a'}, {"Disk error on C:|Disk error or bad disk "}},
      {"close fault", {StoreCall::Close, FileError::DeviceFault}, {}, {}},  // cannot be repeated: no box
      {"rename on a read-only disk, Abort", {StoreCall::Commit, FileError::ReadOnly}, {'a'},
       {"Disk error on C:|Disk is write protected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    rig.store.files["A.2DO"] = "old";
    // The fault is set before the replacement starts but strikes during the close, where writing,
    // syncing, closing and renaming happen.
    rig.faulty.add(c.fault);
    for (char key : c.answers) rig.keys.script.push(ascii_key(key));
    ASSERT_EQ(file_replace(rig.file(), "A.2DO"), 0);
    EXPECT_EQ(rig.write(std::string(500, 'n')), 0);  // gathered for the close
    EXPECT_EQ(file_close(rig.file()), 1);
    EXPECT_EQ(rig.store.files["A.2DO"], "old");
    EXPECT_EQ(rig.boxes(), c.boxes);
    // Even a failed close must let go of the host's file.
    EXPECT_FALSE(rig.store.is_open());
    EXPECT_EQ(rig.errors.handler_depth, 0);
  }
}

TEST(ListFile, RetryRepeatsTheFailedCallAndCompletes) {
  for (StoreCall call : {StoreCall::Write, StoreCall::Sync, StoreCall::Commit}) {
    FileRig rig;
    rig.store.files["A.2DO"] = "old";
    // Two failures need two answers. For the write, 3 of the 10 bytes go out before each failure,
    // so a Retry that sent them again further on, or passed over the others, would show in the
    // contents.
    rig.faulty.add({call, FileError::DeviceFault, 0, 2, 3});  // a write writes 3 bytes before each failure
    rig.answer({'r', 'R'});
    ASSERT_EQ(file_replace(rig.file(), "A.2DO"), 0);
    rig.write("0123456789");
    EXPECT_EQ(file_close(rig.file()), 0);
    EXPECT_EQ(rig.store.files["A.2DO"], "0123456789");  // nothing lost, nothing doubled
    EXPECT_EQ(rig.keys.seen.size(), 2u);
  }
}

TEST(ListFile, OpenFailuresOfTheDiskAskAndOthersDoNot) {
  const struct {
    FileError error;
    const char* name;
    std::vector<char> answers;
    int result;
    std::vector<std::string> boxes;
  } cases[] = {
      {FileError::ReadOnly, "A:X.2DO", {'a'}, 1, {"Disk error on A:|Disk is write protected"}},
      {FileError::NotReady, "b:X.2DO", {'a'}, 1, {"Disk error on B:|No disk or unformatted "}},
      {FileError::DeviceFault, "X.2DO", {'r'}, 0, {"Disk error on C:|Disk error or bad disk "}},
      {FileError::NotFound, "X.2DO", {}, 1, {}},
      {FileError::NoSpace, "X.2DO", {}, 1, {}},  // no room in the directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.error));
    FileRig rig;
    // The open fails once, so the Retry in the third case succeeds and gives 0. The box's drive
    // letter comes from the name, "b:" shown as B, and is C when the name has none.
    rig.faulty.add({StoreCall::Open, c.error});
    for (char key : c.answers) rig.keys.script.push(ascii_key(key));
    EXPECT_EQ(file_create(rig.file(), c.name), c.result);
    EXPECT_EQ(rig.boxes(), c.boxes);
    file_close(rig.file());
  }
}

// Whether the old file can be rewritten in place instead is the store's to
// decide: a refusal is final, and nothing is emptied on the way.
TEST(ListFile, AReplacementTheStoreRefusesCostsNothing) {
  FileRig rig;
  rig.store.files["A.2DO"] = "old contents";
  rig.faulty.add({StoreCall::Open, FileError::Denied});
  EXPECT_EQ(file_replace(rig.file(), "A.2DO"), 1);
  // One attempt: the refusal leads to no second open in another mode.
  EXPECT_EQ(rig.faulty.calls(StoreCall::Open), 1);
  EXPECT_EQ(rig.store.files["A.2DO"], "old contents");
  EXPECT_TRUE(rig.keys.seen.empty());
}

TEST(ListFile, AFailedAppendIsTakenBack) {
  const struct {
    const char* name;
    std::vector<StoreFault> faults;
    std::vector<char> answers;
    std::size_t boxes;
  } cases[] = {
      {"full disk after part of it", {{StoreCall::Write, FileError::NoSpace, 0, 1, 40}}, {}, 0},
      {"write fault, Abort", {{StoreCall::Write, FileError::DeviceFault, 0, 1, 40}}, {'a'}, 1},
      // The truncate fails too, but after the Abort no second box asks.
      {"write and truncate fail", {{StoreCall::Write, FileError::DeviceFault, 0, 1, 0}, {StoreCall::Truncate, FileError::DeviceFault}}, {'a'}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileRig rig;
    // Two records of 73 bytes; the skip below moves the stream past them, to where an append
    // belongs.
    rig.store.files["A.DUN"] = std::string(146, 'd');
    for (const StoreFault& fault : c.faults) rig.faulty.add(fault);
    for (char key : c.answers) rig.keys.script.push(ascii_key(key));
    ASSERT_EQ(file_open(rig.file(), "A.DUN"), 0);
    file_read(rig.file(), nullptr, 146);
    // Unlike a gathered write, an append reports the disk's failure at once. When 40 of its 73
    // bytes got out, the file had grown to 186 bytes and must be cut back to 146.
    EXPECT_EQ(rig.append(std::string(73, 'n')), -1);
    EXPECT_EQ(rig.store.files["A.DUN"], std::string(146, 'd'));
    EXPECT_EQ(rig.keys.seen.size(), c.boxes);
    // The next append goes where the failed one would have gone.
    EXPECT_EQ(rig.append(std::string(73, 'n')), 0);
    file_close(rig.file());
    // 146 + 73 = 219 bytes: the failed append left no gap and no remains, and the file stayed open
    // for the second one.
    EXPECT_EQ(rig.store.files["A.DUN"], std::string(146, 'd') + std::string(73, 'n'));
  }
}

TEST(ListFile, AReadErrorIsMinusOneAfterAbortAndDataAfterRetry) {
  for (char answer : {'a', 'r'}) {
    FileRig rig;
    rig.store.files["A.2DO"] = "0123456789";
    // Fails once, so a Retry reads the data from the start of the file while an Abort turns the
    // same fault into -1. Both take one box.
    rig.faulty.add({StoreCall::Read, FileError::DeviceFault});
    rig.answer({answer});
    ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
    EXPECT_EQ(rig.read(4), answer == 'a' ? "<error>" : "0123");
    file_close(rig.file());
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{"Disk error on C:|Disk error or bad disk "});
  }
}

TEST(ListFile, NoStoreMeansNoFiles) {
  FileRig rig;
  rig.files = nullptr;
  EXPECT_EQ(file_open(rig.file(), "A.2DO"), 1);
  EXPECT_EQ(file_replace(rig.file(), "A.2DO"), 1);
  // With no store nothing can have been opened, so the close has nothing to do and succeeds.
  EXPECT_EQ(file_close(rig.file()), 0);
}

}  // namespace
}  // namespace velmo::testing
