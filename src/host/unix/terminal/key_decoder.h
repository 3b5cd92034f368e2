// Terminal input bytes as PC keystrokes. The pop-up's key source and the relay to the
// wrapped command share this decoder; the relay forwards exactly `consumed` bytes per
// result, so a result never reaches into the bytes of the next key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/keyboard.h"

namespace velmo {

enum class DecodeStatus { Key, Ignored, NeedMore };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  std::size_t consumed = 0;   // bytes of input this result accounts for
  KeyStroke key{};            // valid when status == Key
};

class KeyDecoder {
 public:
  // erase_character: the tty's VERASE (usually 0x7F); it is Bksp, the other of 0x08/0x7F is
  // Ctrl-Bksp. Any value other than 0x08 counts as 0x7F.
  explicit KeyDecoder(std::uint8_t erase_character = 0x7F);

  // Extra sequences, e.g. from terminfo; checked like the built-in table rows. The longest
  // match wins; a built-in key wins only when it is longer. A key without scan code makes
  // the sequence a key the PC keyboard lacks: Ignored. Up to 32 sequences of at most
  // 24 bytes; an empty or longer sequence, or one more than that, is not taken. Adding
  // the same bytes again replaces their key.
  void add_sequence(std::string_view bytes, KeyStroke key);

  // Decodes the first key at the front of input (an empty input is NeedMore).
  // NeedMore: input is a proper prefix of some sequence; the caller waits for more bytes
  // and, after its escape timeout, calls again with timed_out = true, which resolves:
  // - a lone ESC is Esc; ESC [, ESC O, ESC P, ESC ] and ESC _ alone are Alt+that key;
  // - any other unfinished sequence is consumed whole and Ignored (its bytes are never typed);
  //   a paste marker cut short this way is still recognised when the rest arrives next.
  // NeedMore is never answered for more than 256 bytes: a longer sequence is Ignored.
  // Ignored: bytes that are not keys (mouse and focus reports, unknown or malformed escape
  // sequences, key-release events, terminal replies, characters code page 437 lacks).
  DecodeResult decode(std::string_view input, bool timed_out);

  // True while inside a bracketed paste (CSI 200~ ... CSI 201~).
  bool in_paste() const { return state_.in_paste; }

 private:
  static constexpr std::size_t EXTRA_LENGTH = 24;
  static constexpr std::size_t EXTRA_COUNT = 32;

  struct Extra {
    std::array<char, EXTRA_LENGTH> bytes{};
    std::uint8_t length = 0;
    KeyStroke key{};
  };

  struct State {
    bool in_paste = false;
    // Bytes of a paste marker consumed as unfinished when the timeout struck.
    std::uint8_t marker_carry = 0;
  };

  std::optional<DecodeResult> continue_marker(std::string_view input, bool timed_out);
  DecodeResult decode_in_paste(std::string_view input, bool timed_out);
  DecodeResult decode_outside_paste(std::string_view input, bool timed_out);
  KeyStroke decode_byte(std::uint8_t byte) const;
  DecodeResult decode_escape(std::string_view input, bool timed_out);
  DecodeResult decode_csi(std::string_view input, bool timed_out);
  DecodeResult finish_csi(std::string_view parameters, char final_byte, std::size_t length);

  std::uint8_t erase_;
  State state_;
  std::array<Extra, EXTRA_COUNT> extras_{};
  std::size_t extra_count_ = 0;
};

}  // namespace velmo
