#include "io/printer_channel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <span>
#include <string_view>

#include "editor/popup.h"
#include "io/printer_sink.h"
#include "resident/error_box.h"

namespace velmo {

namespace {

constexpr int PRINTER_OUT_OF_PAPER = 9;  // the device code the box names "out of paper"

DeviceError printer_error(PrinterStatus status) {
  DeviceError error;
  error.disk = false;
  error.code = status == PrinterStatus::OutOfPaper ? PRINTER_OUT_OF_PAPER : PRINTER_OFFLINE;
  return error;
}

// The handlers of one printer operation, in place for exactly its duration.
class PrinterOperation {
 public:
  explicit PrinterOperation(Popup& p) : p_(p) {
    install_error_handler(p_);
    install_break_handler(p_);
  }
  ~PrinterOperation() {
    remove_error_handler(p_);
    remove_break_handler(p_);
  }
  PrinterOperation(const PrinterOperation&) = delete;
  PrinterOperation& operator=(const PrinterOperation&) = delete;

  // Puts a failure to the user: true for Retry. On Abort the flag the box
  // raised is taken back, so that it ends only this operation.
  bool retry(PrinterStatus status) {
    if (critical_error_handler(p_, printer_error(status))) return true;
    p_.errors.error_abort_flag = 0;
    return false;
  }

 private:
  Popup& p_;
};

// Bytes to the printer, each failure put to the user until the printer has
// taken them all (result 0) or the user answered Abort (result 1). A pop-up
// without a printer has one that is always offline.
int send_bytes(Popup& p, PrinterOperation& operation, std::span<const char> bytes) {
  while (!bytes.empty()) {
    PrinterResult result = p.printer != nullptr ? p.printer->write(bytes)
                                                : PrinterResult{0, PrinterStatus::Offline};
    bytes = bytes.subspan(std::min(result.taken, bytes.size()));
    if (result.status != PrinterStatus::Ready && !operation.retry(result.status)) return 1;
  }
  return 0;
}

}  // namespace

int printer_write_text(Popup& p, const char* text) {
  PrinterOperation operation(p);
  std::string_view bytes(text);
  return send_bytes(p, operation, std::span<const char>(bytes.data(), bytes.size()));
}

int printer_write_repeated(Popup& p, char byte, int count) {
  assert(count >= 1 && count <= 65535);
  PrinterOperation operation(p);
  std::array<char, 128> run;
  run.fill(byte);
  for (int left = count; left > 0;) {
    int piece = std::min<int>(left, run.size());
    if (send_bytes(p, operation, std::span<const char>(run.data(), piece)) != 0) return 1;
    left -= piece;
  }
  return 0;
}

int printer_end_printout(Popup& p) {
  if (p.printer == nullptr) return 0;
  PrinterOperation operation(p);
  for (;;) {
    PrinterStatus status = p.printer->end_printout();
    if (status == PrinterStatus::Ready) return 0;
    if (!operation.retry(status)) {
      p.printer->drop_printout();
      return 1;
    }
  }
}

}  // namespace velmo
