#include "host/unix/relay/repaint_skip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <cstring>

namespace velmo {

namespace {

constexpr char ESC = 0x1B;
constexpr std::size_t MAX_SEQUENCE = 64;  // longer ones are not followed

bool final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

// "", "n", "n;" ";m" or "n;m" in decimal; what is missing is 0.
bool at_most_two_numbers(std::string_view params, int& first, int& second) {
  first = second = 0;
  int* target = &first;
  int digits = 0;
  for (char c : params) {
    if (c == ';' && target == &first) {
      target = &second;
      digits = 0;
    } else if (c >= '0' && c <= '9' && ++digits <= 4) {
      *target = *target * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// DEC private modes that change nothing a repaint depends on.
bool neutral_private_modes(std::string_view params, bool set) {
  int mode = 0, unused = 0;
  while (!params.empty()) {
    std::size_t end = 0;
    while (end < params.size() && params[end] != ';') ++end;
    if (!at_most_two_numbers(params.substr(0, end), mode, unused) || end == 0) return false;
    switch (mode) {
      case 1: case 5: case 12: case 25: case 47: case 1000: case 1002: case 1003: case 1004:
      case 1005: case 1006: case 1015: case 1047: case 1048: case 1049: case 2004:
        break;
      case 7:
        if (set) break;  // autowrap on, as it is by default
        return false;
      default:
        return false;
    }
    params.remove_prefix(std::min(end + 1, params.size()));
  }
  return true;
}

}  // namespace

void RepaintSkip::reset(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  known_ = rows >= 1 && columns >= 3 && rows <= 1000 && columns <= 1000;
  words_ = known_ ? (columns + 63) / 64 : 0;
  covered_bits_.assign(static_cast<std::size_t>(known_ ? rows * words_ : 0), 0);
  repaint_ = complete_ = NONE;
}

// What the write before kept back cannot be left out of this one: a stretch
// starts after it at the soonest.
void RepaintSkip::begin_write(std::string& out, std::size_t kept) {
  out_ = &out;
  stretch_ = known_ ? kept : NONE;
  repaint_ = complete_ = NONE;
}

void RepaintSkip::printable(std::size_t count) {
  if (repaint_ != NONE) text(count);
}

// The cursor is followed only within a repaint under way.
void RepaintSkip::carriage_return() {
  if (repaint_ == NONE) return;
  column_ = 0;
  phantom_ = false;
}

void RepaintSkip::other() { sequence_ended({Kind::Neutral}, 0); }

// A colour change with digits and separators alone, as nearly every one has,
// is part of any stretch.
void RepaintSkip::sequence(const Sequence& sequence, std::size_t start) {
  if (sequence.bytes.size() > MAX_SEQUENCE) return sequence_ended({Kind::Unknown}, start);
  const std::string_view body = sequence.body();
  if (!sequence.control) return sequence_ended(classify_escape(body), start);
  if (sequence.final_byte() == 'm' &&
      std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= ';'; }))
    return;
  sequence_ended(classify_csi(body, sequence.final_byte()), start);
}

void RepaintSkip::end_write() {
  end_stretch();
  out_ = nullptr;
}

RepaintSkip::Classified RepaintSkip::classify_csi(std::string_view body, char final) {
  const char leader = !body.empty() && body[0] >= 0x3C && body[0] <= 0x3F ? body[0] : '\0';
  std::string_view params = leader != '\0' ? body.substr(1) : body;
  // Parameters, then intermediates: any other order is no sequence followed here.
  std::size_t intermediate_at = params.size();
  for (std::size_t k = 0; k < params.size(); ++k) {
    const char c = params[k];
    if (c <= 0x2F && intermediate_at == params.size()) intermediate_at = k;
    else if (c >= 0x3C || (c >= 0x30 && intermediate_at != params.size())) return {Kind::Unknown};
  }
  const std::string_view intermediates = params.substr(intermediate_at);
  params = params.substr(0, intermediate_at);
  if (!intermediates.empty()) {
    const bool cursor_style = leader == '\0' && final == 'q' && (intermediates == " " || intermediates == "\"");
    return {cursor_style ? Kind::Neutral : Kind::Unknown};
  }
  if (leader == '?') {
    if (final == 'h' || final == 'l') return {neutral_private_modes(params, final == 'h') ? Kind::Neutral : Kind::Unknown};
    return {std::strchr("JKnu", final) != nullptr ? Kind::Neutral : Kind::Unknown};
  }
  if (leader != '\0') return {Kind::Neutral};  // keyboard modes and queries
  int first = 0, second = 0;
  const bool numbers = std::strchr("HfJK", final) != nullptr && at_most_two_numbers(params, first, second);
  switch (final) {
    case 'H': case 'f':
      return numbers ? Classified{Kind::Position, first, second} : Classified{Kind::Neutral};
    case 'J': case 'K':
      if (numbers && params.size() <= 1 && first <= 2)
        return {final == 'J' ? Kind::EraseDisplay : Kind::EraseLine, first};
      return {Kind::Neutral};
    case 'm':
      return {Kind::Colours};
    case 'l':
      return {params == "4" ? Kind::Neutral : Kind::Unknown};  // insert off, as by default
    case 'r':
      return {params.empty() ? Kind::Neutral : Kind::Unknown};  // no margins, as by default
    default:
      return {std::strchr("@ABCDEFGIJKLMPSTXZ`abcdegnqtux", final) != nullptr ? Kind::Neutral
                                                                           : Kind::Unknown};
  }
}

// `body` is what follows the ESC, up to its final byte.
RepaintSkip::Classified RepaintSkip::classify_escape(std::string_view body) {
  if (body.size() == 1) return {std::strchr("78=>noMDEHNO\\", body[0]) != nullptr ? Kind::Neutral : Kind::Unknown};
  const bool designation = body.size() == 2 && std::strchr("()*+", body[0]) != nullptr;
  return {designation ? Kind::Neutral : Kind::Unknown};
}

void RepaintSkip::sequence_ended(const Classified& sequence, std::size_t start) {
  switch (sequence.kind) {
    case Kind::Colours:
      return;
    case Kind::Position: {
      const int row = std::clamp(sequence.first, 1, rows_) - 1;
      const int column = std::clamp(sequence.second, 1, columns_) - 1;
      if (repaint_ != NONE) move_to(row, column);
      else if (stretch_ != NONE && column == 0) start_repaint(start, row);
      return;
    }
    case Kind::EraseDisplay:
      if (repaint_ != NONE) erase_display(sequence.first);
      return;
    case Kind::EraseLine:
      if (repaint_ != NONE) erase_line(sequence.first);
      return;
    case Kind::Neutral:
      end_stretch();
      stretch_ = known_ ? out_->size() : NONE;
      return;
    case Kind::Unknown:
      end_stretch();
      known_ = false;
      stretch_ = NONE;
      return;
  }
}

// The stretch ends: what its last complete repaint overwrites is left out.
void RepaintSkip::end_stretch() {
  if (complete_ != NONE) leave_out(stretch_, complete_);
  repaint_ = complete_ = NONE;
}

namespace {

// The number at `at`, up to a ';' or the end, which `at` is then left at; -1
// for none, 256 for anything beyond 255 or anything else.
int parameter(const char*& at, const char* end) {
  int value = 0, digits = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) value = ++digits > 3 ? 256 : value * 10 + (*at - '0');
  if (at < end && *at != ';') return 256;
  return digits == 0 ? -1 : std::min(value, 256);
}

bool foreground_colour(int kind) { return (kind >= 30 && kind <= 39 && kind != 38) || (kind >= 90 && kind <= 97); }
bool background_colour(int kind) { return (kind >= 40 && kind <= 49 && kind != 48) || (kind >= 100 && kind <= 107); }

// The colours an SGR sets, when it sets nothing else: the parameters of its
// last foreground and its last background colour are put in those that are
// given. False for one that changes anything else, or says anything not read
// here (sub-parameters, a colour out of range, an empty parameter).
bool colours_only(std::string_view params, std::string_view& foreground, std::string_view& background) {
  const char* at = params.data();
  const char* const end = at + params.size();
  for (;;) {
    const char* const start = at;
    const int kind = parameter(at, end);
    if (kind == 38 || kind == 48) {
      if (at == end) return false;
      const int form = parameter(++at, end);
      const int values = form == 5 ? 1 : form == 2 ? 3 : 0;
      if (values == 0) return false;
      for (int k = 0; k < values; ++k) {
        if (at == end) return false;
        const int value = parameter(++at, end);
        if (value < 0 || value > 255) return false;
      }
    } else if (!foreground_colour(kind) && !background_colour(kind)) {
      return false;
    }
    (kind == 38 || foreground_colour(kind) ? foreground : background) =
        std::string_view(start, static_cast<std::size_t>(at - start));
    if (at == end) return true;
    ++at;  // past the ';', to a parameter that must follow
  }
}

}  // namespace

// A colour's parameters, copied out of the write before the write moves.
class ColourParameters {
 public:
  void operator=(std::string_view text) {
    size_ = std::min(text.size(), bytes_.size());
    std::memcpy(bytes_.data(), text.data(), size_);
  }
  std::string_view text() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  std::array<char, 16> bytes_{};  // "38;2;255;255;255" at most
  std::size_t size_ = 0;
};

// Of a stretch only the pen's changes are kept: it holds nothing but text, CR,
// LF and whole CSIs. A run of changes of the colours alone (as a full-screen
// program draws) comes down to the last colour of each kind; any other change
// goes as it is, after the colours before it. What is kept is never longer
// than what it comes from, so it is written over the stretch itself.
void RepaintSkip::leave_out(std::size_t from, std::size_t to) {
  char* data = out_->data();
  std::size_t written = from;
  auto put = [&](std::string_view bytes) {
    std::memmove(data + written, bytes.data(), bytes.size());
    written += bytes.size();
  };
  ColourParameters foreground, background;
  auto colours = [&] {
    if (foreground.empty() && background.empty()) return;
    put("\x1b[");
    put(foreground.text());
    if (!foreground.empty() && !background.empty()) put(";");
    put(background.text());
    put("m");
    foreground.clear();
    background.clear();
  };
  std::size_t at = from;
  while (at < to) {
    const void* esc = std::memchr(data + at, ESC, to - at);
    if (esc == nullptr) break;
    const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(esc) - data);
    std::size_t end = start + 2;
    while (end < to && !final_byte(data[end])) ++end;
    if (end < to && data[end] == 'm') {
      const std::string_view params(data + start + 2, end - start - 2);
      std::string_view last_foreground, last_background;
      if (colours_only(params, last_foreground, last_background)) {
        if (!last_foreground.empty()) foreground = last_foreground;
        if (!last_background.empty()) background = last_background;
      } else {
        colours();
        put(std::string_view(data + start, end + 1 - start));
      }
    }
    at = end + 1;
  }
  colours();
  out_->erase(written, to - written);
}

void RepaintSkip::start_repaint(std::size_t at, int row) {
  repaint_ = at;
  row_ = row;
  column_ = 0;
  phantom_ = false;
  printed_ = false;
  std::fill(covered_bits_.begin(), covered_bits_.end(), 0);
  covered_ = 0;
}

// As libvterm puts characters of width 1: one past the right margin waits
// there (the phantom column) and the next one wraps to the next line.
void RepaintSkip::text(std::size_t count) {
  printed_ = true;
  while (count > 0 && repaint_ != NONE) {
    if (phantom_) {
      if (row_ == rows_ - 1) scroll_up();
      else ++row_;
      column_ = 0;
      phantom_ = false;
    }
    const int run = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(columns_ - column_)));
    cover(row_, column_, column_ + run);
    column_ += run;
    count -= static_cast<std::size_t>(run);
    if (column_ == columns_) {
      column_ = columns_ - 1;
      phantom_ = true;
    }
  }
  check_complete();
}

void RepaintSkip::line_feed() {
  if (repaint_ == NONE) return;
  if (phantom_) {  // in doubt: given up
    repaint_ = NONE;
    return;
  }
  if (row_ == rows_ - 1) scroll_up();
  else ++row_;
}

// To elsewhere, the phantom column is left; whether it is to the same cell
// differs between libvterm's versions, and such a repaint is given up.
void RepaintSkip::move_to(int row, int column) {
  if (phantom_ && row == row_ && column == column_) {
    repaint_ = NONE;
    return;
  }
  phantom_ = false;
  row_ = row;
  column_ = column;
}

void RepaintSkip::erase_display(int how) {
  if (phantom_) {
    repaint_ = NONE;
    return;
  }
  const int first_full = how == 0 ? row_ + 1 : 0;
  const int last_full = how == 1 ? row_ - 1 : rows_ - 1;
  for (int row = first_full; row <= last_full; ++row) cover(row, 0, columns_);
  if (how == 0) cover(row_, column_, columns_);
  if (how == 1) cover(row_, 0, column_ + 1);
  check_complete();
}

void RepaintSkip::erase_line(int how) {
  if (phantom_) {
    repaint_ = NONE;
    return;
  }
  cover(row_, how == 0 ? column_ : 0, how == 1 ? column_ + 1 : columns_);
  check_complete();
}

void RepaintSkip::cover(int row, int from, int to) {
  std::uint64_t* words = covered_bits_.data() + static_cast<std::size_t>(row * words_);
  for (int word = from / 64; word * 64 < to; ++word) {
    const int low = std::max(from - word * 64, 0);
    const int high = std::min(to - word * 64, 64);
    const std::uint64_t mask = (high - low == 64 ? ~0ull : ((1ull << (high - low)) - 1)) << low;
    covered_ += std::popcount(mask & ~words[word]);
    words[word] |= mask;
  }
}

// The screen scrolls up a line: the top row's cells are gone, the new bottom
// row is erased, which covers it.
void RepaintSkip::scroll_up() {
  std::uint64_t* bits = covered_bits_.data();
  for (int word = 0; word < words_; ++word) covered_ -= std::popcount(bits[word]);
  std::memmove(bits, bits + words_, static_cast<std::size_t>((rows_ - 1) * words_) * sizeof *bits);
  std::fill(bits + (rows_ - 1) * words_, bits + rows_ * words_, 0);
  cover(rows_ - 1, 0, columns_);
}

void RepaintSkip::check_complete() {
  if (repaint_ == NONE || !printed_ || covered_ < static_cast<long>(rows_) * columns_) return;
  complete_ = repaint_;
  repaint_ = NONE;
}

}  // namespace velmo
