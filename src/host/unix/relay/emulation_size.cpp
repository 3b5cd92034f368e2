#include "host/unix/relay/emulation_size.h"

#include <algorithm>
#include <cstdlib>

namespace velmo {

namespace {

// libvterm keeps two screens of cells of about 40 bytes each, and a resize
// holds the old ones beside the new: three screens' worth at 64 bytes a cell
// leaves it room.
constexpr std::size_t BYTES_PER_CELL = 64 * 3;
constexpr int SMALLEST = 25;  // below a pop-up's rows it is no use halving further

bool can_allocate(std::size_t bytes) {
  // volatile: a compiler may otherwise drop an allocation that is only freed.
  void* volatile trial = std::malloc(bytes);
  if (trial == nullptr) return false;
  // Touching nothing: what matters is the address space the allocation takes.
  std::free(trial);
  return true;
}

}  // namespace

EmulationSize fit_emulation(int rows, int columns) {
  EmulationSize size{std::clamp(rows, 1, EMULATED_ROWS_MAX),
                     std::clamp(columns, 1, EMULATED_COLUMNS_MAX)};
  while (!can_allocate(static_cast<std::size_t>(size.rows) * size.columns * BYTES_PER_CELL) &&
         (size.rows > SMALLEST || size.columns > SMALLEST)) {
    size.rows = std::max(SMALLEST, size.rows / 2);
    size.columns = std::max(SMALLEST, size.columns / 2);
  }
  size.clamped = size.rows < rows || size.columns < columns;
  return size;
}

}  // namespace velmo
