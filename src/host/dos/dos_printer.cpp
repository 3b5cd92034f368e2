/*
 * Prints byte by byte and stops at the first failure, so the caller learns how many bytes went
 * out.
 */
#include "host/dos/dos_printer.h"

#include "host/dos/dos_calls.h"
#include "io/device_error_prompt.h"

namespace velmo {

PrinterResult DosPrinter::write(std::span<const char> bytes) {
  PrinterResult result;
  for (char c : bytes) {
    velmo_critical_code = 0xFFFF;
    Registers r;
    r.ax = 0x0500;
    r.dx = static_cast<std::uint8_t>(c);
    dos(r);
    if (velmo_critical_code != 0xFFFF) {
      result.status = velmo_critical_code == PRINTER_OUT_OF_PAPER ? PrinterStatus::OutOfPaper
                                                                   : PrinterStatus::Offline;
      velmo_critical_code = 0xFFFF;
      return result;
    }
    // Counted only after the check: if the third byte fails, taken stays 2.
    ++result.taken;
  }
  return result;
}

}  // namespace velmo
