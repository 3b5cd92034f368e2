// One resident copy: everything it keeps in memory between pop-ups, the
// platform the pop-up runs on, and the Kernel it hands back through.
#pragma once
#include <cstdint>

#include "editor/popup.h"
#include "editor/velmo_state.h"
#include "host/dos/portable/record_file_store.h"
#include "host/dos/bios_keys.h"
#include "host/dos/dos_file_store.h"
#include "host/dos/dos_printer.h"
#include "host/dos/dos_record_calls.h"
#include "host/dos/dos_stack_save.h"
#include "host/dos/kernel_data.h"
#include "host/dos/video_display.h"
#include "resident/kernel.h"

namespace velmo {

class DosResident final : public Kernel {
 public:
  DosResident() : display_(velmo_signature_area), keys_(display_, screen_) {}
  VelmoState& state() { return state_; }
  DosSaveArea& dos() { return dos_; }

  // Runs one pop-up, from the hotkey read by the keyboard hook to its hand-back.
  void run();

  void save_interrupted() override { display_.capture(screen_); }
  void resume_interrupted() override;
  void resume_with_hotkey() override;

 private:
  VelmoState state_;
  Screen screen_;
  VideoDisplay display_;
  BiosKeys keys_;
  DosFileStore files_;
  DosRecordCalls record_calls_;
  RecordFileStore records_{record_calls_};  // DOS 1.x has no handle calls
  DosSaveArea dos_;
  DosPrinter printer_;
};

// Where the keyboard hook finds the resident copy.
void set_resident(DosResident& resident);

}  // namespace velmo
