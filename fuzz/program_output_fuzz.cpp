// COMMAND's output as the relay hands it on, in pieces that fall wherever the
// pseudo-terminal's reads end. What the tracker follows (the modes, where the
// alternate screen was switched, the sequence the output stops in) and what
// the emulated screen shows must
// not depend on where the pieces were cut: the same bytes fed whole, cut at
// the points the input names, and one byte at a time must agree.
//
// Input: a byte n (0-7 used), n cut points of two bytes each (little-endian,
// taken modulo the output's length), then the output itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/unix/relay/program_screen.h"
#include "host/unix/relay/output_tracker.h"

namespace {

using velmo::CommandModes;
using velmo::ProgramScreen;
using velmo::OutputTracker;

void require(bool condition) {
  if (!condition) std::abort();
}

// The emulated screen replays only a bounded stretch of main-screen output
// when a program switches over, and where that stretch begins follows the
// pieces; below this size the whole output is replayed.
constexpr std::size_t MAX_OUTPUT = 8 * 1024;
constexpr int ROWS = 25, COLUMNS = 80;

using Pieces = std::vector<std::string_view>;

bool same_stack(const CommandModes::KittyStack& a, const CommandModes::KittyStack& b) {
  return a.depth == b.depth && std::equal(a.flags.begin(), a.flags.begin() + a.depth, b.flags.begin());
}

bool same_modes(const CommandModes& a, const CommandModes& b) {
  return a.alternate_screen == b.alternate_screen && a.cursor_visible == b.cursor_visible &&
         a.cursor_style == b.cursor_style && a.modify_other_keys == b.modify_other_keys &&
         same_stack(a.main_kitty, b.main_kitty) && same_stack(a.alt_kitty, b.alt_kitty);
}

// The switches of the alternate screen, with their offsets in the whole output.
class Switches final : public OutputTracker::Listener {
 public:
  std::vector<std::pair<bool, std::size_t>> seen;
  std::size_t chunk_start = 0;
  void alternate_screen_changed(bool on, std::size_t offset) override {
    require(offset >= 1);
    seen.push_back({on, chunk_start + offset});
  }
};

struct Tracked {
  CommandModes modes;
  std::vector<std::pair<bool, std::size_t>> switches;
  std::string open;
};

Tracked track(const Pieces& pieces) {
  Switches switches;
  OutputTracker tracker(&switches);
  for (std::string_view piece : pieces) {
    tracker.feed(piece);
    switches.chunk_start += piece.size();
  }
  return {tracker.modes(), switches.seen, std::string(tracker.open_sequence())};
}

struct Emulated {
  CommandModes modes;
  std::string redraw;
};

Emulated emulate(const Pieces& pieces) {
  ProgramScreen screen(ROWS, COLUMNS);
  for (std::string_view piece : pieces) screen.feed(piece);
  Emulated result{screen.modes(), {}};
  screen.append_alternate_redraw(result.redraw);
  return result;
}

Pieces cut(std::string_view output, std::vector<std::size_t> points) {
  std::sort(points.begin(), points.end());
  Pieces pieces;
  std::size_t start = 0;
  for (std::size_t point : points) {
    pieces.push_back(output.substr(start, point - start));  // empty pieces too, as a read may give
    start = point;
  }
  pieces.push_back(output.substr(start));
  return pieces;
}

Pieces byte_by_byte(std::string_view output) {
  Pieces pieces;
  for (std::size_t k = 0; k < output.size(); ++k) pieces.push_back(output.substr(k, 1));
  return pieces;
}

void require_same(const Pieces& whole, const Pieces& other) {
  const Tracked a = track(whole), b = track(other);
  require(same_modes(a.modes, b.modes));
  require(a.switches == b.switches);
  require(a.open == b.open);
  const Emulated x = emulate(whole), y = emulate(other);
  require(same_modes(x.modes, y.modes));
  require(same_modes(x.modes, a.modes));
  require(x.redraw == y.redraw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = data[0] & 7;
  const std::size_t header = 1 + 2 * count;
  if (size < header || size - header > MAX_OUTPUT) return 0;
  const std::string_view output(reinterpret_cast<const char*>(data + header), size - header);
  std::vector<std::size_t> points;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t value = data[1 + 2 * k] | static_cast<std::size_t>(data[2 + 2 * k]) << 8;
    points.push_back(value % (output.size() + 1));
  }
  const Pieces whole{output};
  require_same(whole, cut(output, points));
  require_same(whole, byte_by_byte(output));
  return 0;
}
