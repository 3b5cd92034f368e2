// The host's printers: a device or file that printouts are appended to, or a
// command that each printout is handed to as one job.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/unix/unique_fd.h"
#include "io/printer_sink.h"

namespace velmo {

inline constexpr char DEFAULT_PRINTER[] = "|lp";
// However a printer misbehaves, the pop-up waits no longer than this for it.
inline constexpr std::chrono::milliseconds PRINTER_DEADLINE = std::chrono::seconds(30);

// The sink named by the value of VELMO_PRINTER: "|COMMAND" runs COMMAND with
// /bin/sh -c for each printout; anything else is a path. Unset (nullptr) or
// empty means DEFAULT_PRINTER.
std::unique_ptr<PrinterSink> make_host_printer(const char* setting,
                                               std::chrono::milliseconds deadline = PRINTER_DEADLINE);

// A printer device such as /dev/usb/lp0, or an ordinary file, appended to.
// It is opened when a printout first sends and closed when it ends, so a device
// unplugged and plugged in again between printouts, or a file removed, is
// simply found again. A full disk is out of paper; every other failure, and a
// device that takes nothing for the whole deadline, is offline.
class FilePrinterSink final : public PrinterSink {
 public:
  explicit FilePrinterSink(std::string path, std::chrono::milliseconds deadline = PRINTER_DEADLINE);

  PrinterResult write(std::span<const char> bytes) override;
  PrinterStatus end_printout() override;
  void drop_printout() override;

 private:
  PrinterStatus open_device();

  std::string path_;
  std::chrono::milliseconds deadline_;
  UniqueFd fd_;
};

// A spooler or any other command: the printout is gathered and, when it ends,
// handed whole to a fresh `/bin/sh -c COMMAND` on its standard input. The
// command runs in a session of its own with no terminal and its output
// discarded, so it can neither draw on the pop-up nor read its keys. A command
// that cannot be started, closes its input before taking the whole job, exits
// with a failure or is still running at the deadline (it is then killed with its
// process group) is offline, and the job is kept for a retry.
class CommandPrinterSink final : public PrinterSink {
 public:
  explicit CommandPrinterSink(std::string command,
                              std::chrono::milliseconds deadline = PRINTER_DEADLINE);

  PrinterResult write(std::span<const char> bytes) override;
  PrinterStatus end_printout() override;
  void drop_printout() override;

 private:
  std::string command_;
  std::chrono::milliseconds deadline_;
  std::string job_;
};

}  // namespace velmo
