/*
 * Scans a stream of output bytes for escape sequences and keeps a record of the screen, cursor and
 * keyboard modes they set. In plain text it jumps from one ESC to the next; inside a sequence a
 * state machine takes one byte at a time, gathers the CSI body and interprets it at the final
 * byte. Phase and body live in the object, so a sequence may be split across calls to feed. A
 * change of alternate screen is also reported to the listener, with its position in the current
 * chunk.
 */
#include "resident/output_tracker.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace velmo {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr std::size_t MAX_CSI = 64;  // longer sequences are not ones we follow

// Splits "1;2;3" into numbers; empty fields are 0 (-1 for "missing" is not needed here).
std::vector<int> parameters(std::string_view text) {
  std::vector<int> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view field = text.substr(start, end - start);
    std::size_t colon = field.find(':');
    if (colon != std::string_view::npos) field = field.substr(0, colon);
    int value = 0;
    // On an empty field or a number too large for int, from_chars leaves value at 0.
    std::from_chars(field.data(), field.data() + field.size(), value);
    values.push_back(value);
    start = end + 1;
  }
  return values;
}

}  // namespace

void CommandModes::KittyStack::push(int value) {
  // A full stack drops its oldest entry, as the protocol asks.
  if (depth == static_cast<int>(flags.size())) {
    for (int k = 1; k < depth; ++k) flags[k - 1] = flags[k];
    --depth;
  }
  flags[depth++] = value;
}

void CommandModes::KittyStack::pop(int count) {
  // Popping more than is there empties the stack, and top() then reports 0.
  depth = count >= depth ? 0 : depth - count;
}

void CommandModes::KittyStack::set(int value, int mode) {
  // There must be an entry to change, so an empty stack first gets a 0.
  if (depth == 0) push(0);
  int& top_flags = flags[depth - 1];
  if (mode == 2) top_flags |= value;
  else if (mode == 3) top_flags &= ~value;
  else top_flags = value;
}

// For "ab", ESC, "[?25l", memchr finds ESC at index 2 and stepping starts at 3; the final l at
// index 7 is passed with offset 8, just past the sequence.
void OutputTracker::feed(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  std::size_t k = 0;
  while (k < size) {
    if (phase_ == Phase::Text) {
      const void* esc = std::memchr(data + k, ESC, size - k);
      if (esc == nullptr) return;
      k = static_cast<std::size_t>(static_cast<const char*>(esc) - data) + 1;
      phase_ = Phase::Escape;
      continue;
    }
    step_sequence(static_cast<unsigned char>(data[k]), k + 1);
    ++k;
  }
}

void OutputTracker::step_sequence(unsigned char byte, std::size_t offset) {
  if (byte == 0x18 || byte == 0x1A) {  // CAN and SUB abandon any sequence
    phase_ = Phase::Text;
    return;
  }
  switch (phase_) {
    case Phase::Escape:
      if (byte == '[') {
        // The body of the previous CSI is still here and would otherwise run into this one.
        csi_.clear();
        phase_ = Phase::Csi;
      } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        // These open strings such as window titles, whose contents are skipped so that they cannot
        // pass for mode changes.
        phase_ = Phase::String;
      } else if (byte == ESC) {
        phase_ = Phase::Escape;
      } else if (byte >= 0x20 && byte < 0x30) {
        // intermediates of a two-byte sequence such as ESC ( B: wait for the final byte
      } else {
        if (byte == 'c') hard_reset(offset);
        phase_ = Phase::Text;
      }
      return;
    case Phase::Csi:
      if (byte >= 0x40 && byte <= 0x7E) {
        finish_csi(byte, offset);
        phase_ = Phase::Text;
      } else if (byte == ESC) {
        phase_ = Phase::Escape;
      } else if (csi_.size() < MAX_CSI) {
        csi_.push_back(static_cast<char>(byte));
      }
      return;
    case Phase::String:
      // BEL ends a string by itself; ESC ends it only when a backslash follows, which the next
      // phase checks.
      if (byte == 0x07) phase_ = Phase::Text;
      else if (byte == ESC) phase_ = Phase::StringEscape;
      return;
    case Phase::StringEscape:
      phase_ = byte == '\\' ? Phase::Text : Phase::String;
      return;
    case Phase::Text:
      return;
  }
}

void OutputTracker::finish_csi(unsigned char final_byte, std::size_t offset) {
  std::string_view body = csi_;
  char leader = body.empty() ? '\0' : body.front();
  bool has_leader = leader == '?' || leader == '>' || leader == '<' || leader == '=';
  std::string_view params = has_leader ? body.substr(1) : body;
  std::string_view intermediates;
  // Parameters end at the first intermediate: the body "2 " before a final q splits into "2" and a
  // space, which selects the cursor style.
  std::size_t intermediate_at = params.find_first_of(" !\"#$%&'()*+,-./");
  if (intermediate_at != std::string_view::npos) {
    intermediates = params.substr(intermediate_at);
    params = params.substr(0, intermediate_at);
  }
  if (leader == '?' && intermediates.empty() && (final_byte == 'h' || final_byte == 'l')) {
    // One sequence may carry several modes: "?25;1049" with h shows the cursor, then enters the
    // alternate screen.
    for (int mode : parameters(params)) private_mode(mode, final_byte == 'h', offset);
  } else if (final_byte == 'u' && intermediates.empty() && has_leader) {
    std::vector<int> values = parameters(params);
    if (leader == '>') modes_.kitty().push(values[0]);
    else if (leader == '<') modes_.kitty().pop(values[0] == 0 ? 1 : values[0]);
    else if (leader == '=') modes_.kitty().set(values[0], values.size() > 1 ? values[1] : 1);
  } else if (leader == '>' && final_byte == 'm' && intermediates.empty()) {
    std::vector<int> values = parameters(params);
    if (values[0] == 4) modes_.modify_other_keys = values.size() > 1 ? values[1] : 0;
  } else if (!has_leader && final_byte == 'q' && intermediates == " ") {
    modes_.cursor_style = parameters(params)[0];
  } else if (!has_leader && final_byte == 'p' && intermediates == "!") {
    modes_.cursor_visible = true;  // a soft reset shows the cursor again
  }
}

void OutputTracker::private_mode(int mode, bool set, std::size_t offset) {
  switch (mode) {
    case 25: modes_.cursor_visible = set; break;
    case 47: case 1047: case 1049: set_alternate(set, offset); break;
    default: break;
  }
}

void OutputTracker::set_alternate(bool on, std::size_t offset) {
  // Repeated switches stop here, so the listener hears only of real changes and the keyboard flags
  // are not cleared twice.
  if (modes_.alternate_screen == on) return;
  modes_.alternate_screen = on;
  // Leaving the alternate screen forgets its keyboard flags.
  if (!on) modes_.alt_kitty = CommandModes::KittyStack{};
  if (listener_ != nullptr) listener_->alternate_screen_changed(on, offset);
}

void OutputTracker::hard_reset(std::size_t offset) {
  // Goes through set_alternate rather than a plain assignment, so the listener learns that a reset
  // has left the alternate screen.
  set_alternate(false, offset);
  modes_.cursor_visible = true;
  modes_.cursor_style = 0;
  modes_.modify_other_keys = 0;
  modes_.main_kitty = CommandModes::KittyStack{};
  modes_.alt_kitty = CommandModes::KittyStack{};
}

}  // namespace velmo
