#include "host/unix/relay/csi_filter.h"

#include <cstring>

namespace velmo {

namespace {

constexpr char ESC = 0x1B;
constexpr char CAN = 0x18, SUB = 0x1A;
constexpr std::size_t MAX_ESCAPE = 8;  // ESC and intermediates kept; more are dropped

bool is_control(char byte) { return static_cast<unsigned char>(byte) < 0x20; }
bool is_high(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }
bool is_parameter_or_intermediate(char byte) { return byte >= 0x20 && byte <= 0x3F; }

}  // namespace

void CsiFilter::filter(std::string_view bytes, std::string& out) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    if (phase_ == Phase::Text) {
      // Text goes through in runs up to the next ESC, which waits to see
      // whether a CSI begins.
      const char* esc = static_cast<const char*>(std::memchr(at, ESC, static_cast<std::size_t>(end - at)));
      if (esc == nullptr) {
        out.append(at, static_cast<std::size_t>(end - at));
        return;
      }
      out.append(at, static_cast<std::size_t>(esc - at));
      at = esc + 1;
      if (const char* after = whole_csi(esc, end)) {
        out.append(esc, static_cast<std::size_t>(after - esc));
        at = after;
        continue;
      }
      phase_ = Phase::Escape;
      escape_.assign(1, ESC);
    } else if (phase_ == Phase::Escape) {
      step_escape(*at++, out);
    } else {
      step_csi(*at++, out);
    }
  }
}

// Nearly every CSI arrives whole, with nothing inside it but its parameters:
// such a one is taken at once, up to just past its final byte. Null for any
// other, which goes byte by byte.
const char* CsiFilter::whole_csi(const char* esc, const char* end) {
  const char* at = esc + 1;
  if (at == end || *at != '[') return nullptr;
  std::size_t separators = 0;
  for (++at; at < end && is_parameter_or_intermediate(*at); ++at)
    separators += *at == ';' || *at == ':';
  const bool final_byte = at < end && *at >= 0x40 && *at <= 0x7E;
  return final_byte && separators < EMULATOR_CSI_PARAMETERS ? at + 1 : nullptr;
}

// Controls other than CAN and SUB act inside an escape without ending it, so
// they may go ahead of the ESC that waits. The emulator takes a '[' after
// intermediates (ESC ( [) for a CSI too.
void CsiFilter::step_escape(char byte, std::string& out) {
  if (byte == '[') {
    held_ = escape_ + '[';
    separators_ = 0;
    phase_ = Phase::Csi;
  } else if (byte == ESC) {
    escape_.assign(1, ESC);  // the one before began nothing
  } else if (is_control(byte) && byte != CAN && byte != SUB) {
    out.push_back(byte);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    if (escape_.size() < MAX_ESCAPE) escape_.push_back(byte);
  } else {
    // Only an escape with its final byte goes through: the emulator may take
    // a '[' that comes after anything else (other characters, DEL, even in a
    // later write) for the start of a CSI.
    const bool final_byte = byte >= 0x30 && byte <= 0x7E;
    if (final_byte) out.append(escape_);
    if (final_byte || is_high(byte)) out.push_back(byte);
    phase_ = Phase::Text;
  }
}

// A CSI ends at its final byte, or is broken off by ESC, CAN, SUB or any byte
// that has no place in it; other controls inside it act where they stand. One
// broken off is left out whole, so that the emulator is never left inside a
// sequence that it would go on counting parameters of.
void CsiFilter::step_csi(char byte, std::string& out) {
  const bool overlong = phase_ == Phase::Overlong;
  if (byte == ESC) {
    phase_ = Phase::Escape;
    escape_.assign(1, ESC);
  } else if (is_control(byte) && byte != CAN && byte != SUB) {
    out.push_back(byte);
  } else if (is_parameter_or_intermediate(byte)) {
    if (byte == ';' || byte == ':') ++separators_;
    if (separators_ >= EMULATOR_CSI_PARAMETERS) phase_ = Phase::Overlong;
    if (phase_ == Phase::Csi) held_.push_back(byte);
  } else {
    const bool final_byte = byte >= 0x40 && byte <= 0x7E;
    if (final_byte && !overlong) out.append(held_);
    // The final byte goes with its CSI; another character that broke one off
    // begins the text after it.
    if ((final_byte && !overlong) || is_high(byte)) out.push_back(byte);
    phase_ = Phase::Text;
  }
  if (phase_ != Phase::Csi) held_.clear();
}

}  // namespace velmo
