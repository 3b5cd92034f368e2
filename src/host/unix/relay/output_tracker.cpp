/*
 * Applies the escape sequences found in a chunk to modes_, in the order they come. feed() runs the
 * lexer, sequence() parts CSI sequences from plain escapes, and the finish_ methods change the
 * modes and, on a screen switch, tell the listener. The shift state is worked out apart from
 * these: shift_set_at_ marks where a sequence last set it, and the text beyond is searched for SO
 * or SI only when the answer is needed. Offsets count from the start of the current chunk, so
 * chunk_ and shift_set_at_ have a meaning only inside feed().
 */
#include "host/unix/relay/output_tracker.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "host/unix/platform/platform.h"
#include "host/unix/terminal/csi_numbers.h"

namespace velmo {

namespace {

constexpr std::size_t MAX_CSI = 64;  // longer sequences are not ones we follow

}  // namespace

void CommandModes::KittyStack::push(int value) {
  // A full stack drops its oldest entry, as the protocol asks.
  if (depth == static_cast<int>(flags.size())) {
    // With all 16 entries in use, flags[1] to flags[15] move down one place, depth drops to 15 and
    // the new value lands in flags[15].
    for (int k = 1; k < depth; ++k) flags[k - 1] = flags[k];
    --depth;
  }
  flags[depth++] = value;
}

void CommandModes::KittyStack::pop(int count) {
  // Popping more than there is empties the stack: depth 2 and count 5 give 0, and top() then
  // reports no flags.
  depth = count >= depth ? 0 : depth - count;
}

void CommandModes::KittyStack::set(int value, int mode) {
  // An empty stack gets a zero entry first, as flags[depth - 1] would otherwise lie before the
  // array.
  if (depth == 0) push(0);
  int& top_flags = flags[depth - 1];
  // Mode 2 adds bits, 3 clears them and any other replaces the lot: with 5 on top and a value of
  // 3, the results are 7, 4 and 3.
  if (mode == 2) top_flags |= value;
  else if (mode == 3) top_flags &= ~value;
  else top_flags = value;
}

void OutputTracker::feed(std::string_view bytes, OutputStage* const& also) {
  chunk_ = bytes;
  shift_set_at_ = 0;
  lexer_.lex(bytes, *this, also);
  // Has to come before chunk_ is emptied, as it searches the text there.
  take_last_shift();
  chunk_ = {};
}

// Colours are most sequences, and change nothing followed here.
void OutputTracker::sequence(const Sequence& sequence, std::size_t offset) {
  const char final_byte = sequence.bytes.back();
  // ESC [ > ... m is let through, since finish_csi takes modify_other_keys from it.
  if (sequence.control && final_byte == 'm' && sequence.bytes[2] != '>') return;  // ESC [ m at the least
  if (sequence.cut_short) return;
  if (!sequence.control) return finish_escape(sequence.bytes, offset);
  finish_csi(sequence.body(), static_cast<unsigned char>(final_byte), offset);
}

// SO and SI are plain controls among the text: only the last one of a chunk counts,
// and a search from the end finds it at memchr's speed, not a byte at a time.
namespace {

constexpr unsigned char SHIFT_OUT = 0x0E, SHIFT_IN = 0x0F;

const char* find_last(std::string_view text, unsigned char byte) {
  return platform::find_last_byte(text.data(), byte, text.size());
}

// The last SO or SI of the text: 1 for SO, 0 for SI, -1 for neither.
int last_shift(std::string_view text) {
  const char* out = find_last(text, SHIFT_OUT);
  const char* in = find_last(text, SHIFT_IN);
  if (out == nullptr && in == nullptr) return -1;
  // The later of the two wins: SO at 3 and SI at 9 give 0.
  return in == nullptr || (out != nullptr && out > in) ? 1 : 0;
}

}  // namespace

// Searches from the last sequence that set the shift state up to offset. With no SO or SI there,
// modes_.shifted_out still holds, from that sequence or from the chunk before.
bool OutputTracker::shifted_out_at(std::size_t offset) const {
  const int shift = last_shift(chunk_.substr(shift_set_at_, offset - shift_set_at_));
  return shift < 0 ? modes_.shifted_out : shift == 1;
}

// Callers write modes_.shifted_out themselves; moving the mark keeps an SO or SI from before the
// sequence from overruling it at the next search.
void OutputTracker::shift_state_changed(std::size_t offset) { shift_set_at_ = offset; }

void OutputTracker::take_last_shift() {
  // Folds the chunk's outcome into modes_, where the next chunk starts from it.
  if (chunk_.size() > shift_set_at_) modes_.shifted_out = shifted_out_at(chunk_.size());
}

// Splits the body into leader, parameters and intermediates, then picks the sequence by all three
// and the final byte. A body of "?1049" gives '?' and "1049"; "2 " before a 'q' gives "2" and " ",
// a cursor style.
void OutputTracker::finish_csi(std::string_view body, unsigned char final_byte, std::size_t offset) {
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
    // One sequence may carry several modes: ?1;25h sets 1 and then 25.
    for (int mode : csi_numbers(params)) private_mode(mode, final_byte == 'h', offset);
  } else if (final_byte == 'u' && intermediates.empty() && has_leader) {
    // Here and below values[0] is read unchecked, which relies on csi_numbers giving at least one
    // number even for empty parameters.
    std::vector<int> values = csi_numbers(params);
    if (leader == '>') modes_.kitty().push(values[0]);
    else if (leader == '<') modes_.kitty().pop(values[0] == 0 ? 1 : values[0]);
    else if (leader == '=') modes_.kitty().set(values[0], values.size() > 1 ? values[1] : 1);
  } else if (leader == '>' && final_byte == 'm' && intermediates.empty()) {
    std::vector<int> values = csi_numbers(params);
    // CSI > 4 ; 2 m sets level 2, and CSI > 4 m alone goes back to 0.
    if (values[0] == 4) modes_.modify_other_keys = values.size() > 1 ? values[1] : 0;
  } else if (!has_leader && final_byte == 'q' && intermediates == " ") {
    modes_.cursor_style = csi_numbers(params)[0];
  } else if (!has_leader && final_byte == 'r' && intermediates.empty()) {
    set_scroll_region(params);
  } else if (!has_leader && final_byte == 'p' && intermediates == "!") {
    // A soft reset shows the cursor again and puts the drawing modes at their defaults.
    modes_.cursor_visible = true;
    modes_.g0 = modes_.g1 = Charset{};
    modes_.shifted_out = modes_.origin_mode = false;
    modes_.scroll_top = modes_.scroll_bottom = 0;
    modes_.saved = SavedCursorModes{};
    shift_state_changed(offset);
  }
}

// ESC c, ESC 7, ESC 8, and the designations ESC ( and ESC ) with their intermediates.
void OutputTracker::finish_escape(std::string_view sequence, std::size_t offset) {
  if (sequence.size() == 2) {
    if (sequence[1] == 'c') hard_reset(offset);
    else if (sequence[1] == '7') save_cursor(offset);
    else if (sequence[1] == '8') restore_cursor(offset);
    else if (sequence[1] == '=' || sequence[1] == '>') modes_.application_keypad = sequence[1] == '=';
    return;
  }
  const std::string_view set = sequence.substr(2);
  // Other escapes, and sets of more than the two bytes a Charset holds, leave both designations as
  // they were.
  if ((sequence[1] != '(' && sequence[1] != ')') || set.size() > 2) return;
  Charset charset;
  charset.bytes = {set[0], set.size() == 2 ? set[1] : '\0'};
  (sequence[1] == '(' ? modes_.g0 : modes_.g1) = charset;
}

void OutputTracker::save_cursor(std::size_t offset) {
  // modes_.shifted_out may lag behind an SO or SI earlier in this chunk, so the state is looked up
  // as of offset.
  modes_.saved = {modes_.g0, modes_.g1, shifted_out_at(offset), modes_.origin_mode};
}

// The saved record stays, so a second restore gives the same again; with nothing saved it gives
// the defaults.
void OutputTracker::restore_cursor(std::size_t offset) {
  modes_.g0 = modes_.saved.g0;
  modes_.g1 = modes_.saved.g1;
  modes_.shifted_out = modes_.saved.shifted_out;
  modes_.origin_mode = modes_.saved.origin_mode;
  shift_state_changed(offset);
}

// A region whose top is not above its bottom is refused by the terminal, and so here.
void OutputTracker::set_scroll_region(std::string_view params) {
  const std::vector<int> values = csi_numbers(params);
  const int top = values[0];
  const int bottom = values.size() > 1 ? values[1] : 0;
  // A bottom of 0 stands for the screen's edge and skips the comparison. 5;5 is refused, 1;10 is
  // stored as 0 and 10, and 2;10 as 2 and 10.
  if (bottom > 0 && std::max(top, 1) >= bottom) return;
  modes_.scroll_top = top <= 1 ? 0 : top;
  modes_.scroll_bottom = bottom;
}

void OutputTracker::private_mode(int mode, bool set, std::size_t offset) {
  switch (mode) {
    case 1: modes_.application_cursor_keys = set; break;
    case 5: modes_.reverse_video = set; break;
    case 6: modes_.origin_mode = set; break;
    case 25: modes_.cursor_visible = set; break;
    case 47: case 1047: set_alternate(set, offset); break;
    case 1048: set ? save_cursor(offset) : restore_cursor(offset); break;
    case 1049:
      // Entering saves before the switch and leaving restores after it; 47 and 1047 switch without
      // touching the saved record.
      if (set) save_cursor(offset);
      set_alternate(set, offset);
      if (!set) restore_cursor(offset);
      break;
    default: break;
  }
}

void OutputTracker::set_alternate(bool on, std::size_t offset) {
  // A repeated switch ends here, so the listener hears of real changes only and the flags of the
  // alternate screen survive it.
  if (modes_.alternate_screen == on) return;
  modes_.alternate_screen = on;
  // Leaving the alternate screen forgets its keyboard flags.
  if (!on) modes_.alt_kitty = CommandModes::KittyStack{};
  // Called last, so a listener that reads modes() finds the new screen already in place.
  if (listener_ != nullptr) listener_->alternate_screen_changed(on, offset);
}

void OutputTracker::hard_reset(std::size_t offset) {
  // Goes through set_alternate rather than clearing the flag, so that the listener learns of a
  // reset that leaves the alternate screen.
  set_alternate(false, offset);
  modes_.cursor_visible = true;
  modes_.cursor_style = 0;
  modes_.modify_other_keys = 0;
  modes_.main_kitty = CommandModes::KittyStack{};
  modes_.alt_kitty = CommandModes::KittyStack{};
  modes_.g0 = modes_.g1 = Charset{};
  modes_.shifted_out = modes_.origin_mode = false;
  modes_.scroll_top = modes_.scroll_bottom = 0;
  modes_.application_cursor_keys = modes_.application_keypad = modes_.reverse_video = false;
  modes_.saved = SavedCursorModes{};
  shift_state_changed(offset);
}

}  // namespace velmo
