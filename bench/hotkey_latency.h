// From the hotkey to the list's complete first frame, as the terminal sees it.
#pragma once

#include <vector>

#include "bench_setup.h"

namespace velmo::bench {

struct PopupSample {
  double frame_ms;        // hotkey written -> last byte of the complete frame read
  double frame_bytes;     // bytes velmo sent for that frame
  double close_ms;        // Esc written -> the command's screen back (includes the
                          // 10 ms velmo waits to tell a lone Esc from a key sequence)
  double close_bytes;
};

struct HotkeyResult {
  std::vector<PopupSample> samples;
  // In the open list: a character typed into the description, or Bksp,
  // written -> the last byte of its echo (the cell and the cursor) read.
  std::vector<double> list_echo_ms;
  // The hotkey in a second terminal while the list is open in the first:
  // written -> the second's complete frame (the first has closed its pop-up
  // and put the list back meanwhile).
  std::vector<double> hand_over_ms;
  bool ok = false;
  std::string error;
};

HotkeyResult measure_hotkey(const BenchSetup& setup, int runs);

}  // namespace velmo::bench
