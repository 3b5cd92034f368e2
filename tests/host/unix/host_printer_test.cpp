// The host's printers against the real thing: files, devices, FIFOs and a real
// /bin/sh child for the command printer.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/unix/host_printer.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The length comes from the view and not from a closing zero byte, so the tail of a longer string
// can be sent as it stands; the stalled FIFO test sends its remainders that way.
PrinterResult send(PrinterSink& sink, std::string_view bytes) {
  return sink.write(std::span<const char>(bytes.data(), bytes.size()));
}

// Running, as opposed to gone or a zombie waiting for whoever inherited it.
bool process_running(pid_t pid) {
  // The name in the stat text may itself hold blanks and parentheses, so the last ')' is looked
  // for: in "12 (a) b) S 1" the state letter stands two places after it. Without a ')' nothing
  // useful was read, and the process counts as gone.
  std::string stat = read_file_bytes("/proc/" + std::to_string(pid) + "/stat");
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z';
}

// Looks every 10 ms for up to five seconds, because a killed process takes a moment to go. The
// test cannot wait for it with waitpid, as it is no child of the test's own.
bool ends_soon(pid_t pid) {
  for (auto until = SteadyClock::now() + 5s; SteadyClock::now() < until; ::usleep(10000))
    if (!process_running(pid)) return true;
  return false;
}

// The letters repeat every 23 bytes, which divides no power of two, so a lost or doubled block
// shows: 4096 % 23 is 2, and all letters after such a gap are off by two.
std::string pattern_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t k = 0; k < count; ++k) bytes[k] = static_cast<char>('a' + k % 23);
  return bytes;
}

// ---------------------------------------------------------------- choosing the sink

TEST(HostPrinterChoice, SettingNamesTheSink) {
  struct Case {
    const char* setting;
    bool command;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"|cat > /dev/null", true},
                        Case{"/dev/usb/lp0", false}, Case{"printer.out", false}}) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    // No text is sent; the type of the sink alone tells which way the setting went, so the printer
    // device need not exist.
    std::unique_ptr<PrinterSink> sink = make_host_printer(c.setting);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(dynamic_cast<CommandPrinterSink*>(sink.get()) != nullptr, c.command);
    EXPECT_EQ(dynamic_cast<FilePrinterSink*>(sink.get()) != nullptr, !c.command);
  }
}

// ---------------------------------------------------------------- a device or file

TEST(FilePrinter, AppendsEachPrintoutToWhatIsThere) {
  TempDir dir;
  std::string path = dir.write_file("printer.out", "earlier\n");
  FilePrinterSink sink(path);
  // Two sends before one end_printout make a single printout, and nothing may be put between them.
  for (std::string_view text : {"first ", "printout\f"}) {
    PrinterResult result = send(sink, text);
    EXPECT_EQ(result.status, PrinterStatus::Ready);
    EXPECT_EQ(result.taken, text.size());
  }
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  EXPECT_EQ(send(sink, "second\f").status, PrinterStatus::Ready);
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  // The earlier line shows that the file is not truncated, neither at the first printout nor when
  // the second one follows.
  EXPECT_EQ(read_file_bytes(path), "earlier\nfirst printout\fsecond\f");
}

TEST(FilePrinter, CreatesAMissingFileAndFindsItAgainAfterRemoval) {
  TempDir dir;
  FilePrinterSink sink(dir / "printer.out");
  EXPECT_EQ(send(sink, "one").status, PrinterStatus::Ready);
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  // The second printout has to open the path anew: bytes written through a descriptor kept from
  // the first would go to the unlinked file, and the read below would not find them.
  ASSERT_EQ(::unlink((dir / "printer.out").c_str()), 0);
  EXPECT_EQ(send(sink, "two").status, PrinterStatus::Ready);
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  EXPECT_EQ(read_file_bytes(dir / "printer.out"), "two");
}

TEST(FilePrinter, FailuresAreOfflineOrOutOfPaperAndNeverHang) {
  TempDir dir;
  std::string directory = dir.make_dir("a-directory");
  std::string fifo = dir / "no-reader";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    PrinterStatus status;
  };
  // Opening a FIFO for writing without waiting fails when it has no reader, and a write to
  // /dev/full fails with ENOSPC, the one case here that counts as out of paper.
  for (const Case& c : {Case{directory, PrinterStatus::Offline},
                        Case{dir / "missing/printer.out", PrinterStatus::Offline},
                        Case{fifo, PrinterStatus::Offline},  // nobody reading: no wait on open
                        Case{"/dev/full", PrinterStatus::OutOfPaper}}) {
    SCOPED_TRACE(c.path);
    // The deadline of 2 s is longer than the 1 s allowed below, so a sink that reports the failure
    // only when its time runs out does not pass.
    FilePrinterSink sink(c.path, 2s);
    auto started = SteadyClock::now();
    PrinterResult result = send(sink, "text");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.taken, 0u);
    EXPECT_LT(SteadyClock::now() - started, 1s);
    // The refused text leaves nothing pending, so ending the printout succeeds even now.
    EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  }
  EXPECT_FALSE(path_exists(dir / "missing"));
}

// A FIFO whose reader stops reading is a printer that stalls mid-text: the
// sink gives up at the deadline having taken what fitted, and the retry sends
// exactly the rest once the reader drains it.
TEST(FilePrinter, StalledDeviceIsOfflineAndRetryGoesOnWhereItStopped) {
  TempDir dir;
  std::string fifo = dir / "stalled";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader must be there before the sink opens the FIFO, or the case would be the one without
  // a reader. O_NONBLOCK lets this open return with no writer yet, and lets drain stop at an empty
  // pipe instead of waiting.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string job = pattern_bytes(300 * 1024);  // more than a pipe holds

  FilePrinterSink sink(fifo, 200ms);
  auto started = SteadyClock::now();
  PrinterResult first = send(sink, job);
  EXPECT_LT(SteadyClock::now() - started, 5s);
  EXPECT_EQ(first.status, PrinterStatus::Offline);
  ASSERT_GT(first.taken, 0u);
  ASSERT_LT(first.taken, job.size());

  std::string arrived;
  auto drain = [&] {
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(reader, buffer, sizeof buffer)) > 0) arrived.append(buffer, count);
  };
  std::size_t sent = first.taken;
  // Each round empties the pipe and offers what is left. A round may stall again, so its status is
  // not checked, only what it took; the limit of 100 ends the loop if nothing moves.
  for (int attempt = 0; sent < job.size() && attempt < 100; ++attempt) {
    drain();
    PrinterResult more = send(sink, std::string_view(job).substr(sent));
    sent += more.taken;
  }
  // The last part sent is still in the pipe when the loop ends.
  drain();
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  ::close(reader);
  EXPECT_EQ(sent, job.size());
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not 300 KiB of letters.
  EXPECT_TRUE(arrived == job) << "arrived " << arrived.size() << " of " << job.size() << " bytes";
}

// ---------------------------------------------------------------- a command

TEST(CommandPrinter, TheWholePrintoutArrivesAsOneJobWhenItEnds) {
  TempDir dir;
  std::string out = dir / "jobs";
  // The word end is added once per run of the command, so the file shows how many jobs the sends
  // were turned into.
  CommandPrinterSink sink("cat >> '" + out + "'; echo end >> '" + out + "'");
  const std::string big = pattern_bytes(200 * 1024);  // more than a pipe holds
  EXPECT_EQ(send(sink, "header\r\n").taken, 8u);
  EXPECT_EQ(send(sink, big).status, PrinterStatus::Ready);
  EXPECT_FALSE(path_exists(out)) << "the command ran before the printout ended";
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  EXPECT_EQ(send(sink, "second\f").status, PrinterStatus::Ready);
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  EXPECT_TRUE(read_file_bytes(out) == "header\r\n" + big + "end\nsecond\fend\n");
}

TEST(CommandPrinter, RetryHandsTheSameJobAgainAndDropForgetsIt) {
  TempDir dir;
  std::string flag = dir / "flag", out = dir / "jobs";
  // Fails the first time it is run, then prints.
  CommandPrinterSink sink("if [ -e '" + flag + "' ]; then cat >> '" + out + "'; else touch '" +
                          flag + "'; exit 1; fi");
  send(sink, "job one\f");
  // This run finds no flag, creates it and fails. The next end_printout, with no send between,
  // runs the command on the same job and finds the flag.
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Offline);
  EXPECT_FALSE(path_exists(out));
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  EXPECT_EQ(read_file_bytes(out), "job one\f");

  // With the flag gone the next run fails again, which leaves job two pending for the drop.
  ASSERT_EQ(::unlink(flag.c_str()), 0);
  send(sink, "job two\f");
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Offline);
  sink.drop_printout();
  send(sink, "job three\f");
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  // Had the drop kept job two, it would stand in front of job three here.
  EXPECT_EQ(read_file_bytes(out), "job one\fjob three\f");
}

// Every way a command can fail ends as offline within the deadline; one still
// running then is ended together with what it started.
TEST(CommandPrinter, FailingCommandsAreOfflineAndNeverHang) {
  TempDir dir;
  std::string pids = dir / "pids";
  const std::string big = pattern_bytes(300 * 1024);
  struct Case {
    const char* name;
    std::string command;
    std::string job;
  };
  // The big jobs do not fit in a pipe, so the command closes or ignores its input while the job is
  // still being written. In the last case with a pid it is the background sleep that is noted,
  // which ending the shell alone would leave running.
  for (const Case& c : {
           Case{"cannot be started", "/nonexistent/print-program", "job"},
           Case{"exits with a failure", "cat > /dev/null; exit 3", "job"},
           Case{"writes to standard error", "echo 'no printer' >&2; exit 1", "job"},
           Case{"closes its input early", "exec 0<&-; sleep 0.2", big},
           Case{"never reads its input", "echo $$ > '" + pids + "'; sleep 100", big},
           Case{"never ends", "sleep 100 & echo $! > '" + pids + "'; cat > /dev/null; wait", "job"},
           Case{"blank", "  ", "job"},
       }) {
    SCOPED_TRACE(c.name);
    ::unlink(pids.c_str());
    CommandPrinterSink sink(c.command, 500ms);
    send(sink, c.job);
    auto started = SteadyClock::now();
    EXPECT_EQ(sink.end_printout(), PrinterStatus::Offline);
    EXPECT_LT(SteadyClock::now() - started, 5s);
    // Empty for the commands that note no pid; the unlink above keeps an earlier case's pid from
    // being taken for this one's.
    std::string pid = read_file_bytes(pids);
    if (!pid.empty()) {
      EXPECT_TRUE(ends_soon(std::atoi(pid.c_str()))) << "process " << pid << " outlived its job";
    }
  }
}

// The command gets nothing of velmo's but the job: no descriptor beyond the
// standard three, output to /dev/null, and a session of its own, so it has no
// terminal to read or draw on.
TEST(CommandPrinter, CommandRunsDetachedWithNothingInherited) {
  TempDir dir;
  std::string report = dir / "report";
  int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec, on purpose
  ASSERT_GE(leaked, 0);
  // dup2 leaves close-on-exec off on the copy, so 77 reaches the command unless the sink sees to
  // it.
  ASSERT_EQ(::dup2(leaked, 77), 77);
  ::close(leaked);
  // The shell looks at its own /proc entry and prints a word for each rule broken, ahead of the
  // job. Its output and error are read before the braces, whose redirection would change the
  // first. Field 6 of stat is the session, equal to the shell's pid when it leads one.
  CommandPrinterSink sink(
      "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2); "
      "session=$(cut -d' ' -f6 /proc/$$/stat); "
      "{ [ -e /proc/$$/fd/77 ] && echo leaked; "
      "[ \"$out\" = /dev/null ] || echo stdout; "
      "[ \"$err\" = /dev/null ] || echo stderr; "
      "[ \"$session\" = $$ ] || echo session; "
      "cat; } > '" + report + "'");
  send(sink, "job");
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Ready);
  ::close(77);
  EXPECT_EQ(read_file_bytes(report), "job");
}

// The job is written with SIGPIPE ignored, and the disposition is back after.
TEST(CommandPrinter, ACommandThatStopsReadingDoesNotEndVelmo) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  // The input is closed while the shell lives on for 0.1 s, so the job meets a pipe without a
  // reader. Under the default disposition SIGPIPE would end the test program itself.
  CommandPrinterSink sink("exec 0<&-; sleep 0.1", 2s);
  send(sink, pattern_bytes(300 * 1024));
  EXPECT_EQ(sink.end_printout(), PrinterStatus::Offline);
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace velmo::testing
