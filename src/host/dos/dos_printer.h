// The printer through DOS's printer output (function 05h). DOS reports a
// failing printer only to the critical-error handler, which the pop-up answers
// Fail; the code it kept tells which failure stopped the byte.
#pragma once
#include "io/printer_sink.h"

namespace velmo {

class DosPrinter final : public PrinterSink {
 public:
  PrinterResult write(std::span<const char> bytes) override;
  PrinterStatus end_printout() override { return PrinterStatus::Ready; }
  void drop_printout() override {}
};

}  // namespace velmo
