// Where a printout's bytes go: the printer as the printer channel sees it.
#pragma once

#include <cstddef>
#include <span>

namespace velmo {

// What a printer can say about a send: the two failures the printer error box
// tells apart, or that all went well.
enum class PrinterStatus {
  Ready,
  OutOfPaper,
  Offline,
};

struct PrinterResult {
  std::size_t taken = 0;  // bytes accepted, from the start of what was sent
  PrinterStatus status = PrinterStatus::Ready;  // why the rest was not, when taken falls short
};

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Sends the bytes in order and stops at the first failure. What was taken
  // stays taken: a retry sends only the rest, so nothing is lost or doubled.
  virtual PrinterResult write(std::span<const char> bytes) = 0;
  // The printout is over (complete, stopped by Esc, or cut short by an Abort).
  // A sink that gathers a printout into one job hands it over here; after a
  // failure the job is kept whole for another try.
  virtual PrinterStatus end_printout() = 0;
  // The user gave up on the printout: whatever the sink still holds of it goes.
  virtual void drop_printout() = 0;
};

}  // namespace velmo
