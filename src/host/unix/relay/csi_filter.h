// What reaches the emulator of COMMAND's screen: control sequences (CSI) with
// more parameters than libvterm has room for are left out, since libvterm
// writes past its array of parameters on the seventeenth and then crashes;
// so are CSIs broken off before their end, which act on no terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

// libvterm's own limit: parameters and sub-parameters together.
inline constexpr std::size_t EMULATOR_CSI_PARAMETERS = 16;

class CsiFilter {
 public:
  // Appends the bytes to `out`, but for each CSI that has too many parameters.
  // A CSI under way at the end is held back until its end arrives; controls
  // inside it pass at once, as libvterm carries them out at once too.
  void filter(std::string_view bytes, std::string& out);

 private:
  enum class Phase { Text, Escape, Csi, Overlong };
  static const char* whole_csi(const char* esc, const char* end);
  void step_escape(char byte, std::string& out);
  void step_csi(char byte, std::string& out);

  Phase phase_ = Phase::Text;
  std::string escape_;  // an escape under way: its ESC and intermediates
  std::string held_;    // the CSI under way, from its ESC
  std::size_t separators_ = 0;
};

}  // namespace velmo
