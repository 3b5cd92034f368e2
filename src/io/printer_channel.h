// The printer channel: every byte of a printout passes here. Around each
// operation the printer error box is in force (the only way a printer problem
// reaches the user) and Ctrl-Break is made harmless.
#pragma once

#include "io/device_error_prompt.h"

namespace velmo {

class PrinterSink;

// Where a printout goes (none: a printer that is always offline) and the box
// its failures are put to.
struct PrinterChannel {
  PrinterSink* printer;
  DeviceErrorPrompt& errors;
};

// Each returns 1 when the user answered Abort in the error box (nothing more
// of that operation was sent), else 0.

// Sends a zero-terminated text, without its terminator.
int printer_write_text(const PrinterChannel& c, const char* text);
// Sends one byte count times (1 to 65535).
int printer_write_repeated(const PrinterChannel& c, char byte, int count);
// Ends the printout: a printer that gathers a printout into one job is handed
// it now. On Abort the job is dropped.
int printer_end_printout(const PrinterChannel& c);

}  // namespace velmo
