// The last stage of the pass over COMMAND's output: what libvterm is given of
// it, built in one buffer from the lexer's tokens as they come.
//
// libvterm's handling of broken UTF-8 depends on where its writes begin and
// end, so it is given whole, valid characters only, each broken sequence one
// U+FFFD as on a terminal, and no C1 control written as UTF-8 (it carries
// those out and then, in insert mode, crashes on the next character). Strings
// are left out: the libvterm that Debian ships (0.1.4) shows SOS, PM and APC
// content as text (kitty's graphics ride in APC), and OSC and DCS change no
// cell. So are CSIs with more parameters than libvterm has room for (it writes
// past its array on the seventeenth, then crashes), and escape sequences that
// it would take for the start of a CSI or a string. A repeat (CSI b) of
// anything but a plain ASCII character goes in as the character (with its
// combining marks) repeated: libvterm's own repeat of a wide character
// writes past its grid where the character wraps. Each token goes in whole,
// so libvterm is never left inside a sequence that the terminal saw broken off.
//
// The RepaintSkip leaves out, in the same buffer, what a later repaint in the
// same write overwrites.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/unix/relay/output_lexer.h"
#include "host/unix/relay/repaint_skip.h"

namespace velmo {

// libvterm's own limit: parameters and sub-parameters together.
inline constexpr std::size_t EMULATOR_CSI_PARAMETERS = 16;

class EmulatorInput final : public OutputStage {
 public:
  // For a freshly reset emulator of that size.
  void reset(int rows, int columns);
  // The emulator was resized: its modes may be anything now.
  void resized(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    repaints_.forget_modes();
  }

  void text(std::string_view bytes, std::size_t offset) override;
  void control(char byte, std::size_t offset) override;
  void sequence(const Sequence& sequence, std::size_t offset) override;

  // Ends the write under way: what to hand libvterm now. The text from the
  // last ASCII byte on is kept back for the next write (a combining mark that
  // begins a write is not joined to the character before it when that stands
  // in the last column).
  std::string_view end_write();
  // What the last write kept back, now handed over: nothing is kept after it.
  std::string_view take_kept();

 private:
  void begin_token();
  void append_valid_utf8(std::string_view bytes, bool ends_text);
  std::string_view finish_unfinished(std::string_view bytes);
  void break_unfinished();
  void remember_last_glyph(std::size_t from);
  bool repeat_last_character(const Sequence& sequence);

  std::string buffer_;      // what the last write kept back, then this write
  std::size_t kept_ = 0;    // the part of buffer_ that is kept back, until a write begins
  bool writing_ = false;
  std::array<char, 4> unfinished_{};  // the start of a UTF-8 sequence that a text ended in
  std::size_t unfinished_size_ = 0;
  std::array<char, 32> last_glyph_{};  // the last character handed over, and its marks
  std::size_t last_glyph_size_ = 0;
  int rows_ = 0, columns_ = 0;
  RepaintSkip repaints_;
};

}  // namespace velmo
