// The largest window COMMAND's screen is emulated at. libvterm does not check
// its allocations: a window of 30000x30000 cells, or a smaller one in a small
// address space, would crash inside its resize. So COMMAND, the emulation and
// the pop-up all see the window clamped to what can be emulated, in its top
// left corner, and the terminal's size beyond that goes unused.
#pragma once

namespace velmo {

inline constexpr int EMULATED_ROWS_MAX = 1000;
inline constexpr int EMULATED_COLUMNS_MAX = 1000;

struct EmulationSize {
  int rows;
  int columns;
  bool clamped = false;  // smaller than the window
};

// rows x columns as far as the bounds and the memory at hand allow: the size is
// halved until the emulator's buffers at that size can be had.
EmulationSize fit_emulation(int rows, int columns);

}  // namespace velmo
