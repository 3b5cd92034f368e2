// Done files that several velmo processes append to: every record lands whole
// at the real end, and an append that fails (here at each byte of a record,
// through a file-size limit) takes back its own bytes and nothing else.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "host/unix/files/host_file_store.h"
#include "io/device_rig.h"
#include "io/list_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

constexpr std::uint16_t RECORD = 73;

// A record that names who wrote it and its number.
std::string record(char writer, int n) {
  std::string bytes(RECORD, writer);
  const std::string number = std::to_string(n);
  bytes.replace(2, number.size(), number);
  bytes[0] = '\r';
  bytes[1] = '\n';
  return bytes;
}

// A done file opened as MARK opens it, and its appends as MARK makes them.
struct Marker {
  DeviceRig rig;
  HostFileStore store;
  FileAccess access;
  FileChannel file{access, &store, rig.error_box};

  explicit Marker(const std::string& directory) : store([directory] { return directory; }) {}
  bool open() { return file_open(file, "THINGS.DUN") == 0; }
  int append(const std::string& bytes) {
    return file_append(file, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
  ~Marker() { file_close(file); }
};

TEST(DoneAppends, TwoOpenedFilesTakeTurnsWithoutOverwriting) {
  TempDir dir;
  const std::string path = dir.write_file("THINGS.DUN", record('o', 0));
  Marker first(dir.path()), second(dir.path());
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  EXPECT_EQ(first.append(record('a', 1)), 0);
  EXPECT_EQ(second.append(record('b', 1)), 0);
  EXPECT_EQ(first.append(record('a', 2)), 0);
  EXPECT_EQ(read_file_bytes(path), record('o', 0) + record('a', 1) + record('b', 1) + record('a', 2));
}

TEST(DoneAppends, TwoProcessesAppendingAtOnceLoseNoRecord) {
  TempDir dir;
  const std::string path = dir.write_file("THINGS.DUN", "");
  constexpr int EACH = 400;
  std::vector<pid_t> children;
  for (char writer : {'a', 'b'}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      Marker m(dir.path());
      if (!m.open()) ::_exit(2);
      for (int n = 0; n < EACH; ++n)
        if (m.append(record(writer, n)) != 0) ::_exit(3);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string bytes = read_file_bytes(path);
  ASSERT_EQ(bytes.size(), std::size_t{2 * EACH * RECORD});
  std::set<std::string> seen;
  for (std::size_t at = 0; at < bytes.size(); at += RECORD) seen.insert(bytes.substr(at, RECORD));
  for (char writer : {'a', 'b'})
    for (int n = 0; n < EACH; ++n) EXPECT_EQ(seen.count(record(writer, n)), 1u) << writer << n;
}

// The limit cuts the append at each byte of its record in turn. Meanwhile
// another process has appended since this one opened the file: its record
// stays, and the error box is never asked (a size limit is no device error).
TEST(DoneAppends, AFailedAppendTakesBackOnlyItsOwnBytesAtEveryByte) {
  for (int cut = 0; cut < RECORD; ++cut) {
    SCOPED_TRACE(cut);
    TempDir dir;
    const std::string path = dir.write_file("THINGS.DUN", record('o', 0));
    const std::string before = record('o', 0) + record('b', 1);
    const int result = in_child([&] {
      Marker late(dir.path());
      if (!late.open()) return 2;
      {
        Marker other(dir.path());
        if (!other.open() || other.append(record('b', 1)) != 0) return 3;
      }
      ::signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = before.size() + static_cast<rlim_t>(cut);
      const rlimit size_limit{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size_limit) != 0) return 4;
      if (late.append(record('a', 2)) == 0) return 5;
      return late.rig.keys.seen.empty() ? 0 : 6;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_file_bytes(path), before);
  }
}

}  // namespace
}  // namespace velmo::testing
