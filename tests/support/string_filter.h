// Takes SOS, PM and APC strings out of a byte stream on its way to libvterm.
//
// Terminals swallow these strings whole (kitty's graphics ride in APC), but the
// libvterm that Debian ships (0.1.4) knows only OSC and DCS and shows the
// others' content as text. The strings end as libvterm's own strings do: at BEL
// or ST, abandoned at CAN or SUB, and at an ESC, which starts the next
// sequence. Everything else passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace velmo {

class StringFilter {
 public:
  // Appends to `out` what remains of `bytes`. An ESC at the end is held until
  // the next byte says what it starts.
  void filter(std::string_view bytes, std::string& out);

 private:
  enum class State { Text, Escape, Swallow };
  State state_ = State::Text;
};

}  // namespace velmo
