#include "host/unix/relay/scrolled_off.h"

#include <cstddef>
#include <vector>

namespace velmo {

namespace {

constexpr std::string_view LINE_END = "\r\n";

bool is_plain_text(unsigned char byte) {
  return byte >= 0x20 ? byte != 0x7F : byte == '\r' || byte == '\n' || byte == '\t' || byte == '\b';
}

// The length of an SGR (ESC [ digits and semicolons m) at the front, else 0.
std::size_t sgr_length(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[') return 0;
  for (std::size_t k = 2; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c == 'm') return k + 1;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return 0;
}

// Where the plain stretch that starts at `from` ends (pending.size() when it
// runs to the end); the line starts after CR LF and the colour changes met on
// the way.
std::size_t plain_until(std::string_view pending, std::size_t from,
                        std::vector<std::size_t>& line_starts) {
  std::size_t at = from;
  while (at < pending.size()) {
    const unsigned char byte = static_cast<unsigned char>(pending[at]);
    if (byte == 0x1b) {
      const std::size_t length = sgr_length(pending.substr(at));
      if (length == 0) return at;
      at += length;
      continue;
    }
    if (!is_plain_text(byte)) return at;
    if (byte == '\n' && at > from && pending[at - 1] == '\r') line_starts.push_back(at + 1);
    ++at;
  }
  return at;
}

// Whether a sequence begun in `prefix` (by an earlier piece, or in it) goes on
// past its end: CR and LF inside a control sequence are carried out and the
// sequence continues after them, and text inside a string is the string's.
bool ends_inside_a_sequence(std::string_view prefix) {
  const std::size_t esc = prefix.rfind('\x1b');
  if (esc == std::string_view::npos) return false;
  std::string_view rest = prefix.substr(esc + 1);
  if (rest.empty()) return true;
  const char kind = rest[0];
  if (kind == 'P' || kind == ']' || kind == 'X' || kind == '^' || kind == '_')
    return rest.find('\a') == std::string_view::npos;  // an ESC \ would be the last ESC
  if (kind == '[') {
    for (char c : rest.substr(1))
      if (c >= 0x40 && c <= 0x7E) return false;
    return true;
  }
  for (char c : rest)
    if (c >= 0x30 && c <= 0x7E) return false;
  return true;
}

}  // namespace

bool drop_scrolled_off(std::string_view pending, int rows, std::string& out) {
  // The first line start: before it, the pending output may continue a
  // sequence that an earlier piece began, and goes to the emulator whole.
  const std::size_t first = pending.find(LINE_END);
  if (first == std::string_view::npos || rows <= 0) return false;
  const std::size_t start = first + LINE_END.size();
  if (ends_inside_a_sequence(pending.substr(0, first))) return false;
  std::vector<std::size_t> line_starts;
  const std::size_t end = plain_until(pending, start, line_starts);
  // Kept whole: the last 2 x rows lines of the plain stretch, and what follows it.
  const std::size_t kept_lines = 2 * static_cast<std::size_t>(rows);
  if (line_starts.size() <= kept_lines) return false;
  const std::size_t tail = line_starts[line_starts.size() - kept_lines];
  if (end < tail) return false;
  std::string condensed(pending.substr(0, start));
  for (std::size_t at = start; at < tail;) {
    const std::size_t length = pending[at] == '\x1b' ? sgr_length(pending.substr(at)) : 0;
    if (length > 0) condensed.append(pending.substr(at, length));
    at += length > 0 ? length : 1;
  }
  condensed.append(pending.substr(tail));
  out.swap(condensed);
  return true;
}

}  // namespace velmo
