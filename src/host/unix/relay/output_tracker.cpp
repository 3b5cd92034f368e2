#include "host/unix/relay/output_tracker.h"

#include <algorithm>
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
  depth = count >= depth ? 0 : depth - count;
}

void CommandModes::KittyStack::set(int value, int mode) {
  if (depth == 0) push(0);
  int& top_flags = flags[depth - 1];
  if (mode == 2) top_flags |= value;
  else if (mode == 3) top_flags &= ~value;
  else top_flags = value;
}

void OutputTracker::feed(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  std::size_t k = 0;
  while (k < size) {
    if (phase_ == Phase::Text) {
      const void* esc = std::memchr(data + k, ESC, size - k);
      if (esc == nullptr) return;
      k = static_cast<std::size_t>(static_cast<const char*>(esc) - data) + 1;
      begin_sequence();
    } else if (phase_ == Phase::String) {
      k = scan_string(data, k, size);
    } else {
      if (phase_ == Phase::Csi && (k = scan_parameters(data, k, size)) == size) return;
      step_sequence(static_cast<unsigned char>(data[k]), k + 1);
      ++k;
    }
  }
}

void OutputTracker::begin_sequence() {
  phase_ = Phase::Escape;
  open_.clear();
  open_.push_back(static_cast<char>(ESC));
}

void OutputTracker::keep(const char* bytes, std::size_t count) {
  const std::size_t room = OPEN_KEEP - open_.size();  // open_ never grows past OPEN_KEEP
  if (count == 1 && room > 0) open_.push_back(*bytes);
  else open_.append(bytes, std::min(count, room));
}

// Parameters and intermediates go into the sequence at once, up to whatever
// ends or interrupts it.
std::size_t OutputTracker::scan_parameters(const char* data, std::size_t k, std::size_t size) {
  for (; k < size && static_cast<unsigned char>(data[k] - 0x20) < 0x20; ++k)
    if (open_.size() < OPEN_KEEP) open_.push_back(data[k]);  // a few bytes: cheaper than append
  return k;
}

// A string's content is only kept, never parsed: it runs to the next control.
std::size_t OutputTracker::scan_string(const char* data, std::size_t k, std::size_t size) {
  std::size_t start = k;
  for (; k < size; ++k) {
    auto byte = static_cast<unsigned char>(data[k]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    keep(data + start, k - start);
    start = k + 1;
    if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {  // BEL ends it, CAN and SUB abandon it
      phase_ = Phase::Text;
      return k + 1;
    }
    if (byte == ESC) {
      begin_sequence();
      return k + 1;
    }
  }
  keep(data + start, k - start);
  return k;
}

void OutputTracker::step_sequence(unsigned char byte, std::size_t offset) {
  if (byte == 0x18 || byte == 0x1A) {  // CAN and SUB abandon any sequence
    phase_ = Phase::Text;
    return;
  }
  if (byte == ESC) {
    begin_sequence();
    return;
  }
  if (byte < 0x20 || byte == 0x7F) return;  // carried out (or ignored); the sequence goes on
  if (phase_ == Phase::Escape) {
    const bool first = open_.size() == 1;  // no intermediates yet
    if (byte >= 0x80) return;              // not part of any escape sequence
    if (open_.size() < OPEN_KEEP) open_.push_back(static_cast<char>(byte));
    if (first && byte == '[') {
      phase_ = Phase::Csi;
    } else if (first && (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X')) {
      phase_ = Phase::String;
    } else if (byte >= 0x30) {
      if (first && byte == 'c') hard_reset(offset);
      phase_ = Phase::Text;
    }  // else an intermediate, as in ESC ( B: wait for the final byte
    return;
  }
  // Phase::Csi
  if (byte >= 0x80) {
    phase_ = Phase::Text;  // not a CSI after all
  } else {
    finish_csi(byte, offset);  // scan_parameters took everything below 0x40
    phase_ = Phase::Text;
  }
}

void OutputTracker::finish_csi(unsigned char final_byte, std::size_t offset) {
  std::string_view body = std::string_view(open_).substr(2);  // after ESC [
  if (body.size() > MAX_CSI) return;
  char leader = body.empty() ? '\0' : body.front();
  bool has_leader = leader == '?' || leader == '>' || leader == '<' || leader == '=';
  std::string_view params = has_leader ? body.substr(1) : body;
  std::string_view intermediates;
  std::size_t intermediate_at = params.find_first_of(" !\"#$%&'()*+,-./");
  if (intermediate_at != std::string_view::npos) {
    intermediates = params.substr(intermediate_at);
    params = params.substr(0, intermediate_at);
  }
  if (leader == '?' && intermediates.empty() && (final_byte == 'h' || final_byte == 'l')) {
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
  if (modes_.alternate_screen == on) return;
  modes_.alternate_screen = on;
  // Leaving the alternate screen forgets its keyboard flags.
  if (!on) modes_.alt_kitty = CommandModes::KittyStack{};
  if (listener_ != nullptr) listener_->alternate_screen_changed(on, offset);
}

void OutputTracker::hard_reset(std::size_t offset) {
  set_alternate(false, offset);
  modes_.cursor_visible = true;
  modes_.cursor_style = 0;
  modes_.modify_other_keys = 0;
  modes_.main_kitty = CommandModes::KittyStack{};
  modes_.alt_kitty = CommandModes::KittyStack{};
}

}  // namespace velmo
