#include "host/unix/relay/emulator_input.h"

#include <algorithm>
#include <cstring>

#include "console/utf8.h"

namespace velmo {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t MAX_HELD_TEXT = 64;
constexpr std::size_t MAX_GLYPH = 32;  // a character and its marks, as far as a repeat repeats them

// The blocks of combining marks (and the variation selectors and ZWJ), which
// libvterm joins to the character before them.
bool is_combining_mark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
         c == 0x200D;
}

bool is_printable(char c) { return static_cast<unsigned char>(c - 0x20) < 0x5F; }
bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool is_utf8_lead(char c) { return static_cast<unsigned char>(c) >= 0xC0; }

// A C1 control written as UTF-8 (U+0080-U+009F).
bool is_utf8_c1(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) < 0xA0;
}

// Escape sequences that libvterm reads as the start of a CSI or a string
// whatever comes between the ESC and them (ESC ( [ is a CSI to it), and
// that designate nothing on a terminal.
bool starts_more_in_libvterm(const Sequence& sequence) {
  return !sequence.control && sequence.bytes.size() > 2 &&
         std::strchr("[]PX^_", sequence.final_byte()) != nullptr;
}

}  // namespace

void EmulatorInput::reset(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  last_glyph_size_ = 0;
  buffer_.clear();
  kept_ = 0;
  writing_ = false;
  unfinished_size_ = 0;
  repaints_.reset(rows, columns);
}

// The first token of a write: what the write before handed over goes, what
// it kept back stays at the front.
void EmulatorInput::begin_token() {
  if (writing_) return;
  buffer_.erase(0, buffer_.size() - kept_);
  writing_ = true;
  repaints_.begin_write(buffer_, kept_);
}

void EmulatorInput::text(std::string_view bytes, std::size_t) {
  begin_token();
  const std::size_t from = buffer_.size();
  if (unfinished_size_ != 0) bytes = finish_unfinished(bytes);
  while (!bytes.empty()) {
    std::size_t ascii = 0;
    while (ascii < bytes.size() && is_printable(bytes[ascii])) ++ascii;
    if (ascii > 0) {
      buffer_.append(bytes.substr(0, ascii));
      repaints_.printable(ascii);
      bytes.remove_prefix(ascii);
      continue;
    }
    std::size_t others = 0;  // DEL and characters beyond ASCII
    while (others < bytes.size() && !is_printable(bytes[others])) ++others;
    const std::size_t size = buffer_.size();
    append_valid_utf8(bytes.substr(0, others), others == bytes.size());
    bytes.remove_prefix(others);
    if (buffer_.size() != size) repaints_.other();
  }
  remember_last_glyph(from);
}

// What a repeat would repeat, as libvterm keeps it: the last character with
// the combining marks after it (DEL prints nothing). `from` is where this
// text began in the buffer: marks alone join the character of an earlier
// text. Only whole characters are kept; marks past the room still make the
// glyph more than plain ASCII, which is what matters to a repeat.
void EmulatorInput::remember_last_glyph(std::size_t from) {
  std::size_t end = buffer_.size();
  if (end > from && is_printable(buffer_[end - 1])) {  // most texts end so
    last_glyph_[0] = buffer_[end - 1];
    last_glyph_size_ = 1;
    return;
  }
  while (end > from && buffer_[end - 1] == '\x7f') --end;
  std::size_t start = end;
  bool base = false;
  while (start > from && !base) {
    std::size_t lead = start - 1;
    while (lead > from && is_high(buffer_[lead]) && !is_utf8_lead(buffer_[lead])) --lead;
    if (end - lead > MAX_GLYPH) break;
    const Utf8Sequence sequence = utf8_sequence(std::string_view(buffer_).substr(lead, start - lead));
    base = sequence.kind != Utf8Sequence::Kind::Valid || !is_combining_mark(sequence.code_point);
    start = lead;
  }
  if (start == end) return;
  const std::size_t size = end - start;
  if (base || last_glyph_size_ + size > MAX_GLYPH) last_glyph_size_ = 0;
  std::memcpy(last_glyph_.data() + last_glyph_size_, buffer_.data() + start, size);
  last_glyph_size_ += size;
}

// A repeat of n, beyond what fills the screen and a line more, ends as the
// same count less a whole number of lines' worth does (for characters one or
// two columns wide), so a huge count costs no more than a few screens.
bool EmulatorInput::repeat_last_character(const Sequence& sequence) {
  const std::string_view body = sequence.body();
  const bool plain_ascii = last_glyph_size_ == 1 && !is_high(last_glyph_[0]);  // libvterm repeats that well
  if (!sequence.control || sequence.final_byte() != 'b' || last_glyph_size_ == 0 || plain_ascii || body.size() > 9 ||
      !std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  long count = 0;
  for (char c : body) count = count * 10 + (c - '0');
  const long fill = static_cast<long>(rows_) * columns_ + columns_;
  const long period = static_cast<long>(columns_) * std::max(1, columns_ / 2);
  if (count > fill + period) count = fill + (count - fill) % period;
  for (long k = std::max(count, 1L); k > 0; --k) buffer_.append(last_glyph_.data(), last_glyph_size_);
  repaints_.other();
  return true;
}

// Each broken sequence becomes U+FFFD; one that the text ends in is kept for
// the next text, which may finish it.
void EmulatorInput::append_valid_utf8(std::string_view bytes, bool ends_text) {
  while (!bytes.empty()) {
    if (!is_high(bytes[0])) {
      buffer_.push_back(bytes[0]);
      bytes.remove_prefix(1);
      continue;
    }
    const Utf8Sequence sequence = utf8_sequence(bytes);
    if (sequence.kind == Utf8Sequence::Kind::CutShort) {
      if (ends_text) {
        std::memcpy(unfinished_.data(), bytes.data(), bytes.size());
        unfinished_size_ = bytes.size();
      } else {
        buffer_.append(REPLACEMENT_CHARACTER);  // printable ASCII breaks it
      }
      return;
    }
    const std::string_view character = bytes.substr(0, sequence.length);
    if (sequence.kind != Utf8Sequence::Kind::Valid) buffer_.append(REPLACEMENT_CHARACTER);
    else if (!is_utf8_c1(character)) buffer_.append(character);
    bytes.remove_prefix(sequence.length);
  }
}

// The sequence that the text before ended in, with the start of this text:
// what is left of this text after it.
std::string_view EmulatorInput::finish_unfinished(std::string_view bytes) {
  std::array<char, 8> joined{};
  std::memcpy(joined.data(), unfinished_.data(), unfinished_size_);
  const std::size_t added = std::min<std::size_t>(bytes.size(), 3);
  std::memcpy(joined.data() + unfinished_size_, bytes.data(), added);
  const std::size_t before = unfinished_size_;
  const Utf8Sequence sequence = utf8_sequence(std::string_view(joined.data(), before + added));
  unfinished_size_ = 0;
  if (sequence.kind == Utf8Sequence::Kind::CutShort) {  // still going: all of this text is in it
    std::memcpy(unfinished_.data(), joined.data(), before + added);
    unfinished_size_ = before + added;
    return {};
  }
  const std::string_view character(joined.data(), sequence.length);
  if (sequence.kind != Utf8Sequence::Kind::Valid) buffer_.append(REPLACEMENT_CHARACTER);
  else if (!is_utf8_c1(character)) buffer_.append(character);
  repaints_.other();
  return bytes.substr(sequence.length - before);
}

// A sequence that a control or a sequence breaks is one U+FFFD.
void EmulatorInput::break_unfinished() {
  if (unfinished_size_ == 0) return;
  unfinished_size_ = 0;
  buffer_.append(REPLACEMENT_CHARACTER);
  repaints_.other();
}

void EmulatorInput::control(char byte, std::size_t) {
  begin_token();
  break_unfinished();
  buffer_.push_back(byte);
  if (byte == '\r') repaints_.carriage_return();
  else if (byte == '\n') repaints_.line_feed();
  else repaints_.other();
}

void EmulatorInput::sequence(const Sequence& sequence, std::size_t) {
  begin_token();
  break_unfinished();
  if (sequence.cut_short || starts_more_in_libvterm(sequence)) return;
  if (sequence.control && sequence.separators >= EMULATOR_CSI_PARAMETERS) return;
  if (repeat_last_character(sequence)) return;
  const std::size_t start = buffer_.size();
  buffer_.append(sequence.bytes);
  repaints_.sequence(sequence, start);
}

std::string_view EmulatorInput::end_write() {
  if (!writing_) return {};
  writing_ = false;
  repaints_.end_write();
  const std::size_t size = buffer_.size();
  std::size_t last = size;
  while (last > 0 && is_high(buffer_[last - 1]) && size - last < MAX_HELD_TEXT) --last;
  if (last > 0 && !is_high(buffer_[last - 1])) --last;
  while (last < size && is_high(buffer_[last]) && !is_utf8_lead(buffer_[last])) ++last;
  kept_ = size - last;
  return std::string_view(buffer_).substr(0, last);
}

std::string_view EmulatorInput::take_kept() {
  if (writing_) return {};
  const std::size_t kept = kept_;
  kept_ = 0;
  return std::string_view(buffer_).substr(buffer_.size() - kept);
}

}  // namespace velmo
