// The pop-up: what the editor runs on, run_popup itself and the hand-back that ends it.
#pragma once

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "editor/editor_hooks.h"
#include "editor/velmo_state.h"
#include "io/list_file.h"
#include "io/printer_channel.h"
#include "resident/error_box.h"
#include "resident/kernel.h"

namespace velmo {

class FileStore;
class PrinterSink;

struct Popup {
  Popup(VelmoState& state, Screen& screen, KeySource& keys, Clock& clock, Kernel& kernel,
        const EditorHooks& hooks)
      : v(state), screen(screen), keys(keys), clock(clock), kernel(kernel), hooks(hooks) {}

  VelmoState& v;
  Screen& screen;
  KeySource& keys;
  Clock& clock;
  Kernel& kernel;
  const EditorHooks& hooks;  // what the editor reaches the commands through
  FileStore* files = nullptr;      // list and done files (host files, or a test's own)
  PrinterSink* printer = nullptr;  // where printouts go
  ErrorState errors;               // the device-error box's state for this pop-up
  ErrorBox error_prompt{screen, keys, errors, v.error_box};  // what io puts device failures to
  bool ended = false;  // set by the leaving path once the kernel has been handed back

  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  // What the file and printer operations of this pop-up work on.
  FileChannel file_channel() { return {v.file_access, files, error_prompt}; }
  PrinterChannel printer_channel() { return {printer, error_prompt}; }
};

// The pop-up's own error-handler pair, in place for the pop-up's whole run;
// each file and printer operation nests its own inside.
inline void install_error_handler(Popup& popup) { popup.error_prompt.install_error_handler(); }
inline void remove_error_handler(Popup& popup) { popup.error_prompt.remove_error_handler(); }

// Runs one pop-up from the hotkey to its leaving path: reads the date, sets the
// table up on first use, shows the list screen and runs the key loop.
void run_popup(Popup& popup);
// run_popup up to its key loop: the date read, the table set up on first use,
// the interrupted screen saved, the list screen shown and refreshed.
void start_popup(Popup& popup);

// The end of every pop-up, once nothing is left to save: the list counts as
// unchanged, the error handler and the interrupted screen go back, and the kernel
// resumes the interrupted program (handing it the hotkey when that closed the list).
void leave_popup(Popup& popup);

}  // namespace velmo
