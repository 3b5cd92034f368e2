#include "host/unix/relay/output_lexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace velmo {

namespace {

constexpr unsigned char ESC = 0x1B;

using State = OutputLexer::State;

// What a byte does in a sequence or string.
enum class Action : unsigned char {
  Execute,     // a C0 control, carried out where it stands
  Begin,       // ESC: a new sequence
  Collect,     // a byte of the sequence
  Separator,   // a CSI's ';' or ':'
  EscapeEnd,   // the final byte of an escape sequence
  CsiEnd,      // the final byte of a CSI
  StringByte,  // content, kept only to start the string again
  Finish,      // BEL ends a string; CAN and SUB abandon anything
  Ignore,      // DEL, and controls inside a string
  Reprint,     // breaks the sequence off and is text
};

struct Transition {
  Action action;
  State next;
};

constexpr std::size_t STATES = 5;
using Table = std::array<std::array<Transition, 256>, STATES>;

constexpr Transition control_in_sequence(unsigned byte, State here) {
  if (byte == 0x18 || byte == 0x1A) return {Action::Finish, State::Ground};
  if (byte == ESC) return {Action::Begin, State::Escape};
  return {Action::Execute, here};
}

// After ESC and any intermediates; the first byte after the ESC alone may
// introduce a CSI or a string.
constexpr Transition escape(unsigned byte, State here) {
  if (byte < 0x20) return control_in_sequence(byte, here);
  if (here == State::Escape) {
    if (byte == '[') return {Action::Collect, State::Csi};
    if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') return {Action::Collect, State::String};
  }
  if (byte < 0x30) return {Action::Collect, State::EscapeIntermediate};
  if (byte < 0x7F) return {Action::EscapeEnd, State::Ground};
  if (byte == 0x7F) return {Action::Ignore, here};
  return {Action::Reprint, State::Ground};
}

constexpr Transition csi(unsigned byte) {
  if (byte < 0x20) return control_in_sequence(byte, State::Csi);
  if (byte == ';' || byte == ':') return {Action::Separator, State::Csi};
  if (byte < 0x40) return {Action::Collect, State::Csi};
  if (byte < 0x7F) return {Action::CsiEnd, State::Ground};
  if (byte == 0x7F) return {Action::Ignore, State::Csi};
  return {Action::Reprint, State::Ground};
}

constexpr Transition string(unsigned byte) {
  if (byte == 0x07) return {Action::Finish, State::Ground};
  if (byte < 0x20) {
    const Transition t = control_in_sequence(byte, State::String);
    return t.action == Action::Execute ? Transition{Action::Ignore, State::String} : t;
  }
  if (byte == 0x7F) return {Action::Ignore, State::String};
  return {Action::StringByte, State::String};
}

constexpr Table make_table() {
  Table table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[static_cast<std::size_t>(State::Ground)][byte] = {Action::Reprint, State::Ground};  // never read
    table[static_cast<std::size_t>(State::Escape)][byte] = escape(byte, State::Escape);
    table[static_cast<std::size_t>(State::EscapeIntermediate)][byte] = escape(byte, State::EscapeIntermediate);
    table[static_cast<std::size_t>(State::Csi)][byte] = csi(byte);
    table[static_cast<std::size_t>(State::String)][byte] = string(byte);
  }
  return table;
}

constexpr Table TABLE = make_table();

bool is_text(char byte) { return static_cast<unsigned char>(byte) >= 0x20; }
bool is_parameter(char byte) { return static_cast<unsigned char>(byte - 0x20) < 0x20; }
bool is_final(char byte) { return byte >= 0x40 && byte <= 0x7E; }

// Where a string's content stops (at a control or DEL) from `at` on: eight
// bytes at a time, as an image in a DCS is long.
std::size_t string_content_end(const char* data, std::size_t at, std::size_t size) {
  constexpr std::uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    const std::uint64_t below_space = (word - 0x20 * ONES) & ~word & HIGHS;
    const std::uint64_t del = word ^ (0x7F * ONES);
    if ((below_space | ((del - ONES) & ~del & HIGHS)) != 0) break;
  }
  while (at < size && is_text(data[at]) && data[at] != 0x7F) ++at;
  return at;
}

// Just past the final byte of a CSI at `esc` that arrives whole with nothing
// but parameters in it, or 0.
inline std::size_t plain_csi_end(const char* data, std::size_t esc, std::size_t size) {
  std::size_t at = esc + 1;
  if (at == size || data[at] != '[') return 0;
  const std::size_t limit = std::min(size, esc + OutputLexer::OPEN_KEEP);
  for (++at; at < limit && is_parameter(data[at]);) ++at;
  return at < limit && is_final(data[at]) ? at + 1 : 0;
}

}  // namespace

std::string_view OutputLexer::open_sequence() const {
  return state_ == State::Ground ? std::string_view{} : std::string_view{open_};
}

void OutputLexer::lex(std::string_view bytes, OutputStage& sequences, OutputStage* const& everything) {
  sequences_ = &sequences;
  everything_ = &everything;
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) at = state_ == State::Ground ? ground(data, at, size) : in_sequence(data, at, size);
  sequences_ = nullptr;
  everything_ = nullptr;
}

// Text up to the next ESC: at memchr's speed where nobody wants it, else in
// runs between the controls. Whole sequences are taken on the way, until one
// does not arrive whole or the stage that wants text comes or goes.
std::size_t OutputLexer::ground(const char* data, std::size_t at, std::size_t size) {
  OutputStage* const everything = *everything_;
  while (at < size && state_ == State::Ground && *everything_ == everything) {
    if (everything == nullptr) {
      const void* found = std::memchr(data + at, ESC, size - at);
      if (found == nullptr) return size;
      const auto esc = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      // Most are CSIs, most of those colours, which the tracker passes over:
      // they are read here, out of the way of the rest.
      if (const std::size_t end = plain_csi_end(data, esc, size)) {
        sequences_->sequence({std::string_view(data + esc, end - esc), true}, end);
        at = end;
      } else {
        at = whole_sequence(data, esc, size);
      }
      continue;
    }
    std::size_t end = at;
    while (end < size && is_text(data[end])) ++end;
    if (end > at) everything->text(std::string_view(data + at, end - at), end);
    if (end == size) return size;
    if (static_cast<unsigned char>(data[end]) == ESC) {
      at = whole_sequence(data, end, size);
    } else {
      everything->control(data[end], end + 1);
      at = end + 1;
    }
  }
  return at;
}

// Nearly every sequence arrives whole within one read, with nothing inside it
// but its parameters: it is handed on from the read itself. Any other starts
// the table's walk just past its ESC.
std::size_t OutputLexer::whole_sequence(const char* data, std::size_t esc, std::size_t size) {
  std::size_t at = esc + 1;
  if (at < size && data[at] == '[') {
    const std::size_t limit = std::min(size, esc + OPEN_KEEP);
    std::size_t separators = 0;
    for (++at; at < limit && is_parameter(data[at]); ++at) separators += data[at] == ';' || data[at] == ':';
    if (at < limit && is_final(data[at])) {
      dispatch({std::string_view(data + esc, at + 1 - esc), true, separators}, at + 1);
      return at + 1;
    }
  } else {
    while (at < size && at - esc < 8 && static_cast<unsigned char>(data[at] - 0x20) < 0x10) ++at;
    const bool introduces = at == esc + 1 && at < size && std::strchr("[]PX^_", data[at]) != nullptr;
    if (at < size && data[at] >= 0x30 && data[at] <= 0x7E && !introduces) {
      dispatch({std::string_view(data + esc, at + 1 - esc), false}, at + 1);
      return at + 1;
    }
  }
  state_ = State::Escape;
  open_.assign(1, static_cast<char>(ESC));
  separators_ = 0;
  return esc + 1;
}

void OutputLexer::keep(const char* bytes, std::size_t count) {
  open_.append(bytes, std::min(count, OPEN_KEEP - open_.size()));  // open_ never grows past OPEN_KEEP
}

// One step of the table, or a run of a string's content at once.
std::size_t OutputLexer::in_sequence(const char* data, std::size_t at, std::size_t size) {
  const char byte = data[at];
  const Transition transition = TABLE[static_cast<std::size_t>(state_)][static_cast<unsigned char>(byte)];
  switch (transition.action) {
    case Action::Execute:
      if (OutputStage* everything = *everything_) everything->control(byte, at + 1);
      break;
    case Action::Begin:
      open_.assign(1, static_cast<char>(ESC));
      separators_ = 0;
      break;
    case Action::Separator:
      ++separators_;
      [[fallthrough]];
    case Action::Collect:
      keep(&byte, 1);
      break;
    case Action::EscapeEnd:
    case Action::CsiEnd:
      keep(&byte, 1);
      state_ = State::Ground;
      dispatch({open_, transition.action == Action::CsiEnd, separators_, open_.size() == OPEN_KEEP}, at + 1);
      return at + 1;
    case Action::StringByte: {
      const std::size_t end = string_content_end(data, at + 1, size);
      keep(data + at, end - at);
      return end;
    }
    case Action::Reprint:
      state_ = State::Ground;
      return at;
    case Action::Finish:
    case Action::Ignore:
      break;
  }
  state_ = transition.next;
  return at + 1;
}

void OutputLexer::dispatch(const Sequence& sequence, std::size_t offset) {
  OutputStage* everything = *everything_;  // before the sequence can change it
  sequences_->sequence(sequence, offset);
  if (everything != nullptr) everything->sequence(sequence, offset);
}

}  // namespace velmo
