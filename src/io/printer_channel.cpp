#include "io/printer_channel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <span>
#include <string_view>

#include "io/printer_sink.h"

namespace velmo {

namespace {

DeviceError printer_error(PrinterStatus status) {
  DeviceError error;
  error.disk = false;
  error.code = status == PrinterStatus::OutOfPaper ? PRINTER_OUT_OF_PAPER : PRINTER_OFFLINE;
  return error;
}

// The handlers of one printer operation, in place for exactly its duration.
class PrinterOperation {
 public:
  explicit PrinterOperation(DeviceErrorPrompt& errors) : errors_(errors) {
    errors_.install_error_handler();
  }
  ~PrinterOperation() { errors_.remove_error_handler(); }
  PrinterOperation(const PrinterOperation&) = delete;
  PrinterOperation& operator=(const PrinterOperation&) = delete;

  // Puts a failure to the user: true for Retry. On Abort the flag the box
  // raised is taken back, so that it ends only this operation.
  bool retry(PrinterStatus status) {
    if (errors_.critical_error_handler(printer_error(status))) return true;
    errors_.clear_error_abort();
    return false;
  }

 private:
  DeviceErrorPrompt& errors_;
};

// Bytes to the printer, each failure put to the user until the printer has
// taken them all (result 0) or the user answered Abort (result 1). A pop-up
// without a printer has one that is always offline.
int send_bytes(const PrinterChannel& c, PrinterOperation& operation, std::span<const char> bytes) {
  while (!bytes.empty()) {
    PrinterResult result = c.printer != nullptr ? c.printer->write(bytes)
                                                : PrinterResult{0, PrinterStatus::Offline};
    bytes = bytes.subspan(std::min(result.taken, bytes.size()));
    if (result.status != PrinterStatus::Ready && !operation.retry(result.status)) return 1;
  }
  return 0;
}

}  // namespace

int printer_write_text(const PrinterChannel& c, const char* text) {
  PrinterOperation operation(c.errors);
  std::string_view bytes(text);
  return send_bytes(c, operation, std::span<const char>(bytes.data(), bytes.size()));
}

int printer_write_repeated(const PrinterChannel& c, char byte, int count) {
  assert(count >= 1 && count <= 65535);
  PrinterOperation operation(c.errors);
  std::array<char, 128> run;
  run.fill(byte);
  for (int left = count; left > 0;) {
    int piece = std::min<int>(left, run.size());
    if (send_bytes(c, operation, std::span<const char>(run.data(), piece)) != 0) return 1;
    left -= piece;
  }
  return 0;
}

int printer_end_printout(const PrinterChannel& c) {
  if (c.printer == nullptr) return 0;
  PrinterOperation operation(c.errors);
  for (;;) {
    PrinterStatus status = c.printer->end_printout();
    if (status == PrinterStatus::Ready) return 0;
    if (!operation.retry(status)) {
      c.printer->drop_printout();
      return 1;
    }
  }
}

}  // namespace velmo
