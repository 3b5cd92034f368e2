// List file access through the record back-end (the file control block calls
// of DOS 1.x) over files in memory: the byte stream that GET, SAVE and MARK
// see must be the handle calls' byte for byte, whatever the records cut it into.
#include <gtest/gtest.h>

#include "io/device_rig.h"
#include "io/find_file.h"
#include "io/list_file.h"
#include "host/dos/portable/memory_record_calls.h"
#include "host/dos/portable/record_file_store.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

struct RecordRig : DeviceRig {
  FileAccess access;
  MemoryRecordCalls dos;
  RecordFileStore store{dos};
  FileChannel file() { return {access, &store, error_box}; }

  std::string read_in(std::size_t total, int chunk) {
    std::string bytes;
    while (bytes.size() < total) {
      std::string piece(chunk, '\0');
      const int got = file_read(file(), piece.data(), static_cast<std::uint16_t>(chunk));
      if (got <= 0) break;
      bytes.append(piece, 0, got);
    }
    return bytes;
  }
  int write(const std::string& bytes) {
    return file_write(file(), bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
  int append(const std::string& bytes) {
    return file_append(file(), bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
  std::vector<std::string> box_titles() const {
    std::vector<std::string> shown;
    for (const Screen& s : keys.seen) shown.push_back(row_text(s, 9, 27, 16));
    return shown;
  }
};

// Bytes that differ from record to record and from byte to byte.
std::string pattern_bytes(std::size_t length, char seed = 0) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 128);
  return bytes;
}

TEST(RecordFileStore, ReadsTheFileExactlyWhateverTheRecordsCutItInto) {
  const struct {
    std::size_t length;
    int chunk;
  } cases[] = {{0, 73}, {1, 2}, {73, 73}, {127, 1}, {128, 73}, {129, 71}, {219, 2}, {7300, 73}, {7300, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " bytes in reads of " << c.chunk);
    RecordRig rig;
    rig.dos.files["THINGS.2DO"] = pattern_bytes(c.length);
    ASSERT_EQ(file_open(rig.file(), "things.2do"), 0);
    EXPECT_EQ(rig.read_in(c.length + 300, c.chunk), rig.dos.files["THINGS.2DO"]);
    EXPECT_EQ(file_close(rig.file()), 0);
    // One platform call per record, never one per byte.
    EXPECT_EQ(rig.dos.calls(RecordCall::Read), static_cast<int>((c.length + 127) / 128));
  }
}

TEST(RecordFileStore, ASavedListIsItsRecordsAndNoByteMore) {
  for (std::size_t tasks : {1, 2, 3, 7, 100}) {
    SCOPED_TRACE(tasks);
    RecordRig rig;
    rig.dos.files["THINGS.2DO"] = std::string(9000, 'o');
    const std::string list = pattern_bytes(73 * tasks, 5);
    ASSERT_EQ(file_replace(rig.file(), "THINGS.2DO"), 0);
    for (std::size_t k = 0; k < tasks; ++k) ASSERT_EQ(rig.write(list.substr(73 * k, 73)), 0);
    ASSERT_EQ(file_close(rig.file()), 0);
    EXPECT_EQ(rig.dos.files["THINGS.2DO"], list);
    EXPECT_EQ(rig.dos.files.size(), 1u);  // the replacement took its place
    EXPECT_EQ(rig.dos.calls(RecordCall::Write), static_cast<int>(73 * tasks / 128));
    EXPECT_EQ(rig.dos.calls(RecordCall::WriteBytes), 73 * tasks % 128 != 0 ? 1 : 0);
  }
}

// MARK: each record lands behind the very last byte, and the bytes of the
// record it shares with the old end stay as they were.
TEST(RecordFileStore, AppendsGoOnFromTheExactEnd) {
  RecordRig rig;
  const std::string old = pattern_bytes(146, 1);
  rig.dos.files["THINGS.DUN"] = old;
  FindRecord found;
  ASSERT_EQ(find_file(&rig.store, rig.error_box, 0, "THINGS.DUN", found, SearchScope::OrdinaryFiles), 0);
  EXPECT_EQ(found.size(), 146u);
  ASSERT_EQ(file_open(rig.file(), "THINGS.DUN"), 0);
  ASSERT_EQ(file_seek_end(rig.file()), 0);
  const std::string first = pattern_bytes(73, 2), second = pattern_bytes(73, 3);
  ASSERT_EQ(rig.append(first), 0);
  EXPECT_EQ(rig.dos.files["THINGS.DUN"], old + first);  // on the disk before the next mark
  ASSERT_EQ(rig.append(second), 0);
  ASSERT_EQ(file_close(rig.file()), 0);
  EXPECT_EQ(rig.dos.files["THINGS.DUN"], old + first + second);
}

TEST(RecordFileStore, WritesInsideTheFileChangeOnlyTheirBytes) {
  RecordRig rig;
  const std::string old = pattern_bytes(300);
  rig.dos.files["A.2DO"] = old;
  ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
  EXPECT_EQ(file_read(rig.file(), nullptr, 120), 120);
  ASSERT_EQ(rig.write("0123456789"), 0);  // across the first record's end
  EXPECT_EQ(rig.read_in(3, 3), old.substr(130, 3));
  ASSERT_EQ(file_close(rig.file()), 0);
  std::string expected = old;
  expected.replace(120, 10, "0123456789");
  EXPECT_EQ(rig.dos.files["A.2DO"], expected);
}

TEST(RecordFileStore, OnlyAWholePlainNameIsOpened) {
  const struct {
    const char* name;
    int result;
  } cases[] = {
      {"c:things.2do", 0},       // drive and letter case as DOS takes them
      {"  THINGS.2DO", 0},       // leading separators skipped
      {"LISTS\\THINGS.2DO", 1},  // no directories: the parse would stop at LISTS
      {"LISTS/THINGS.2DO", 1},
      {"*.2DO", 1},
      {"THINGS.2D?", 1},
      {"Q:THINGS.2DO", 1},  // no such drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordRig rig;
    rig.dos.files["THINGS.2DO"] = "x";
    rig.dos.files["LISTS"] = "y";
    EXPECT_EQ(file_open(rig.file(), c.name), c.result);
    file_close(rig.file());
    EXPECT_EQ(file_create(rig.file(), c.name), c.result);
    file_close(rig.file());
    EXPECT_EQ(rig.dos.files["LISTS"], "y");
    EXPECT_EQ(rig.dos.files.size(), 2u);
    EXPECT_TRUE(rig.keys.seen.empty());
  }
}

TEST(RecordFileStore, AFailedSaveLeavesTheOldListAndNoOtherFile) {
  const struct {
    const char* name;
    RecordCall call;
    int skip;
    FileError error;
    std::uint8_t al;
    std::vector<char> answers;
  } cases[] = {
      {"disk full in the third record", RecordCall::Write, 2, FileError::None, RECORD_END, {}},
      {"write fault, Abort", RecordCall::Write, 0, FileError::DeviceFault, 0, {'A'}},
      {"the last piece does not fit", RecordCall::WriteBytes, 0, FileError::None, RECORD_END, {}},
      {"directory full", RecordCall::Create, 0, FileError::None, FCB_FAILED, {}},
      {"the new list refused its name", RecordCall::Rename, 1, FileError::None, FCB_FAILED, {}},
      {"the old list cannot be put aside, Abort", RecordCall::Rename, 0, FileError::DeviceFault, 0, {'a'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordRig rig;
    rig.dos.files["THINGS.2DO"] = "old list";
    rig.dos.fail(c.call, c.skip, c.error, c.al);
    for (char key : c.answers) rig.keys.script.push(ascii_key(key));
    if (file_replace(rig.file(), "THINGS.2DO") == 0) {
      rig.write(pattern_bytes(73 * 7));
      EXPECT_EQ(file_close(rig.file()), 1);
    }
    EXPECT_EQ(rig.dos.files["THINGS.2DO"], "old list");
    EXPECT_EQ(rig.dos.files.size(), 1u);
  }
}

// A device failure is answered Ignore on DOS 1.x: DOS then went on as if the
// record had been read. Retry must read that record again, not the next one.
TEST(RecordFileStore, RetryAfterADeviceFailureRepeatsTheSameRecord) {
  RecordRig rig;
  const std::string list = pattern_bytes(500);
  rig.dos.files["THINGS.2DO"] = list;
  rig.dos.fail(RecordCall::Read, 2, FileError::DeviceFault);
  rig.keys.script.push(ascii_key('r'));
  ASSERT_EQ(file_open(rig.file(), "THINGS.2DO"), 0);
  EXPECT_EQ(rig.read_in(500, 73), list);
  EXPECT_EQ(rig.box_titles(), std::vector<std::string>{"Disk error on C:"});
  file_close(rig.file());

  rig.dos.fail(RecordCall::Read, 1, FileError::DeviceFault);
  rig.keys.script.push(ascii_key('a'));
  ASSERT_EQ(file_open(rig.file(), "THINGS.2DO"), 0);
  char bytes[200];
  EXPECT_EQ(file_read(rig.file(), bytes, sizeof bytes), -1);
  file_close(rig.file());
  EXPECT_EQ(rig.errors.handler_depth, 0);
}

TEST(RecordFileStore, AFailedAppendIsTakenBack) {
  RecordRig rig;
  const std::string old = pattern_bytes(100);
  rig.dos.files["THINGS.DUN"] = old;
  ASSERT_EQ(file_open(rig.file(), "THINGS.DUN"), 0);
  ASSERT_EQ(file_seek_end(rig.file()), 0);
  rig.dos.fail(RecordCall::WriteBytes, 0, FileError::None, RECORD_END);  // the record behind the first one
  EXPECT_EQ(rig.append(pattern_bytes(73, 9)), -1);
  EXPECT_EQ(rig.dos.files["THINGS.DUN"].size(), 100u);
  ASSERT_EQ(rig.append("ok"), 0);
  file_close(rig.file());
  EXPECT_EQ(rig.dos.files["THINGS.DUN"], old.substr(0, 100) + "ok");
}

TEST(RecordFileStore, SearchesListPlainNamesAndNeedNoOpenFile) {
  RecordRig rig;
  rig.dos.files = {{"A.2DO", std::string(5, 'a')}, {"B.DUN", ""}, {"THINGS.2DO", std::string(300, 't')}, {"README", ""}};
  FindRecord found;
  std::vector<std::string> names;
  for (int next = 0; find_file(&rig.store, rig.error_box, next, "*.2DO", found, SearchScope::OrdinaryFiles) == 0; next = 1)
    names.push_back(std::string(found.name()) + " " + std::to_string(found.size()));
  EXPECT_EQ(names, (std::vector<std::string>{"A.2DO 5", "THINGS.2DO 300"}));
  EXPECT_EQ(find_file(&rig.store, rig.error_box, 0, "*", found, SearchScope::OrdinaryFiles), 0);
  EXPECT_STREQ(found.name(), "README");
  EXPECT_EQ(find_file(&rig.store, rig.error_box, 0, "LISTS\\*.2DO", found, SearchScope::OrdinaryFiles), FIND_NO_MORE_FILES);
  EXPECT_EQ(find_file(&rig.store, rig.error_box, 0, "Q:*.*", found, SearchScope::OrdinaryFiles), FIND_NO_MORE_FILES);

  // The search shares the control block with the open file.
  ASSERT_EQ(file_open(rig.file(), "A.2DO"), 0);
  EXPECT_EQ(find_file(&rig.store, rig.error_box, 0, "*.*", found, SearchScope::OrdinaryFiles), FIND_SEARCH_FAILED);
  EXPECT_EQ(rig.read_in(10, 10), "aaaaa");
  file_close(rig.file());
}

}  // namespace
}  // namespace velmo::testing
