// In-memory printers for tests: one that keeps every byte, and one that fails
// at a chosen byte of the printout as often as a test asks.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "io/printer_sink.h"

namespace velmo::testing {

class MemoryPrinter : public PrinterSink {
 public:
  std::string bytes;  // everything taken, every printout one after the other
  int writes = 0;
  int ended = 0;      // end_printout calls that succeeded
  int dropped = 0;
  std::function<void()> on_write;  // runs at each write, before the bytes are taken

  PrinterResult write(std::span<const char> data) override {
    ++writes;
    if (on_write) on_write();
    return take(data);
  }
  PrinterStatus end_printout() override {
    ++ended;
    return PrinterStatus::Ready;
  }
  void drop_printout() override { ++dropped; }

 protected:
  PrinterResult take(std::span<const char> data) {
    bytes.append(data.data(), data.size());
    return {data.size(), PrinterStatus::Ready};
  }
};

// Refuses the byte at index fail_at of everything it was sent (taking the
// bytes before it), `failures` times (negative: every time); end_printout
// fails end_failures times the same way.
class FaultyPrinter final : public MemoryPrinter {
 public:
  static constexpr std::size_t NEVER = static_cast<std::size_t>(-1);
  std::size_t fail_at = NEVER;
  int failures = 1;
  int end_failures = 0;
  PrinterStatus failure = PrinterStatus::Offline;
  int refused = 0;  // failures reported so far, ends included

  PrinterResult write(std::span<const char> data) override {
    ++writes;
    if (on_write) on_write();
    const bool reaches_it = fail_at != NEVER && bytes.size() <= fail_at &&
                            bytes.size() + data.size() > fail_at;
    if (!reaches_it || failures == 0) return take(data);
    if (failures > 0) --failures;
    ++refused;
    PrinterResult result = take(data.first(fail_at - bytes.size()));
    result.status = failure;
    return result;
  }
  PrinterStatus end_printout() override {
    if (end_failures == 0) return MemoryPrinter::end_printout();
    if (end_failures > 0) --end_failures;
    ++refused;
    return failure;
  }
};

}  // namespace velmo::testing
