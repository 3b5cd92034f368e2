// Leaves out of the emulator's input the text that a later repaint of the
// whole screen overwrites before anything could read it.
//
// A full-screen program in a flood redraws its screen again and again, and
// libvterm spends most of its time putting each character into its cell; the
// pop-up only ever needs the cells as they are at the end. Within one write to
// the emulator, once a stretch that starts by putting the cursor at the start
// of a row (CSI row H) has written or erased every cell of the screen, and
// printed at least a character, what came before that stretch can only have
// changed the cells and the cursor, which that stretch sets again; of it the
// colour changes (SGR) are kept, which the pen depends on, and the rest is left
// out. That holds only for a plain stretch, of printable ASCII, CR, LF and the
// cursor positions, erasures and colours (CSI H, f, J, K, m), with the modes it
// depends on known to be at their defaults: autowrap on, insert off, origin off,
// no margins, one-width lines, no newline mode. Anything else ends the stretch;
// anything that may change one of those modes stops all leaving out until the
// emulator starts afresh. The cells are followed exactly as libvterm moves the
// cursor in such a stretch, and where a step is in doubt (a line feed, an
// erasure or a move to the same cell while past the right margin) the repaint
// is given up, never guessed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/unix/relay/output_lexer.h"

namespace velmo {

// Told each token as it goes into the emulator's write, in `out`; leaves out
// of `out` what it finds overwritten.
class RepaintSkip {
 public:
  // A freshly reset emulator of that size: its modes are at their defaults.
  void reset(int rows, int columns);
  // The emulator's modes may be anything from now on (it was resized).
  void forget_modes() { known_ = false; }

  // A write begins in `out`, whose first `kept` bytes went through here in
  // the write before.
  void begin_write(std::string& out, std::size_t kept);
  // Each token, just after it went into `out`:
  void printable(std::size_t count);  // printable ASCII
  void carriage_return();
  void line_feed();
  void other();  // other controls, DEL and characters beyond ASCII: moves not followed here
  void sequence(const Sequence& sequence, std::size_t start);  // `start`: where it begins in `out`
  // The write ends: what its last repaint overwrites is left out.
  void end_write();

 private:
  enum class Kind { Unknown, Neutral, Position, EraseDisplay, EraseLine, Colours };
  struct Classified {
    Kind kind = Kind::Unknown;
    int first = 0, second = 0;  // the parameters of the ones followed here
  };

  static Classified classify_csi(std::string_view body, char final_byte);
  static Classified classify_escape(std::string_view body);

  void sequence_ended(const Classified& sequence, std::size_t start);
  void end_stretch();
  void leave_out(std::size_t from, std::size_t to);

  void start_repaint(std::size_t at, int row);
  void text(std::size_t count);
  void move_to(int row, int column);
  void erase_display(int how);
  void erase_line(int how);
  void cover(int row, int from, int to);
  void scroll_up();
  void check_complete();

  int rows_ = 0;
  int columns_ = 0;
  bool known_ = false;

  // Within one write:
  std::string* out_ = nullptr;
  std::size_t stretch_ = NONE;     // where the plain stretch began
  std::size_t repaint_ = NONE;     // where the repaint under way began
  std::size_t complete_ = NONE;    // where the last complete repaint of the stretch began
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  // The repaint under way: the cursor as libvterm has it, and the cells covered.
  int row_ = 0, column_ = 0;
  bool phantom_ = false;  // past the right margin, the next character wraps
  bool printed_ = false;
  int words_ = 0;  // 64-bit words per row
  std::vector<std::uint64_t> covered_bits_;
  long covered_ = 0;
};

}  // namespace velmo
