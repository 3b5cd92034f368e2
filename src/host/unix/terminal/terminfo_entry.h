// The terminal's compiled terminfo entry, as far as velmo reads it: a few string
// capabilities, found without linking a curses library.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Indices among the string capabilities of the compiled format.
inline constexpr int TERMINFO_ENTER_CA_MODE = 28;  // smcup
inline constexpr int TERMINFO_KEYPAD_LOCAL = 88;   // rmkx
inline constexpr int TERMINFO_KEYPAD_XMIT = 89;    // smkx
inline constexpr int TERMINFO_KEY_F11 = 216;       // kf11; kf12-kf24 follow it
inline constexpr int TERMINFO_KEY_F24 = 229;

class TerminfoEntry {
 public:
  // The entry for term (normally $TERM), looked for in $TERMINFO, ~/.terminfo,
  // $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo and /usr/share/terminfo, in both the
  // letter (x/xterm) and the hex (78/xterm) directory layouts; the first one found is
  // the terminal's. Nothing for a missing, unreadable or malformed entry, or a name that
  // is not a plain file name.
  static std::optional<TerminfoEntry> load(const char* term);

  // The capability's text; nothing when absent, cancelled, empty or malformed.
  std::optional<std::string_view> string_capability(int index) const;
  // A user-defined string capability of the extended section, by name ("Se").
  std::optional<std::string_view> extended_string(std::string_view name) const;

 private:
  explicit TerminfoEntry(std::string bytes) : bytes_(std::move(bytes)) {}
  bool locate_strings();

  std::string bytes_;
  // Where the string offsets (two bytes per capability) and the string table lie in
  // bytes_: positions, so that the entry can move.
  std::size_t offsets_at_ = 0, offsets_size_ = 0, table_at_ = 0, table_size_ = 0;
  std::size_t number_width_ = 2;
};

}  // namespace velmo
