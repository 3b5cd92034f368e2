// The outer terminal's keys as they arrive: relayed to COMMAND byte for byte but
// for the hotkey, or read as the pop-up's keys. Both read them through the same
// wait for a sequence that a read cut short: after ESCAPE_TIMEOUT_MS it is taken
// as it stands, so that a lone Esc is Esc and never the start of a key.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "host/unix/terminal/key_decoder.h"
#include "host/unix/terminal/terminal_probe.h"

namespace velmo {

inline constexpr int ESCAPE_TIMEOUT_MS = 10;

class TerminalInput {
 public:
  // erase_character: the terminal's VERASE, which is Bksp.
  explicit TerminalInput(std::uint8_t erase_character);

  // The forms of F11-F20 that the terminal's terminfo entry (term) gives.
  void learn_function_keys(const char* term);

  // The terminal's answers to velmo's questions (terminal_queries(), just sent) are
  // taken out of the input until all have come or timeout_ms has passed.
  void await_terminal_report(int timeout_ms);
  // Milliseconds until that wait is over (0: now); -1 when nothing is awaited.
  int report_timeout_ms() const;
  // What the terminal said, once: when all has come, when the wait is over, or
  // at once with `now`; nothing before, and nothing after the once.
  std::optional<TerminalReport> take_terminal_report(bool now);
  // Takes what the terminal has for reading; false once it has closed.
  bool read(int fd);
  // Milliseconds until the unfinished sequence at the front is taken as it
  // stands (0: now); -1 when there is none.
  int timeout_ms() const;

  // Moves the input onto to_command, byte for byte, up to the hotkey; true when
  // it stopped at the hotkey, which it takes (what follows it stays).
  bool relay_until_hotkey(std::uint8_t hotkey_scan_code, std::string& to_command);
  // The pop-up's key at the front of the input; with consume false it stays there.
  bool popup_key(KeyStroke& key, bool consume);

  // Around each pop-up: what the pop-up peeked at goes back to being bytes,
  // and whatever follows the pop-up starts a wait of its own.
  void popup_started() { peeked_ = false; }
  void popup_ended();

 private:
  using Clock = std::chrono::steady_clock;

  // The key at the front of the input and its length in bytes; false while it
  // is an unfinished sequence still within its wait.
  bool decode_front(KeyDecoder& decoder, DecodeResult& result, std::size_t& length);

  std::string input_;  // terminal bytes not yet relayed or taken as keys
  bool awaiting_report_ = false;
  Clock::time_point report_deadline_{};
  TerminalReportReader report_reader_;
  KeyDecoder relay_decoder_;
  KeyDecoder popup_decoder_;
  bool partial_ = false;  // the front is an unfinished sequence, waited for since partial_since_
  Clock::time_point partial_since_{};
  bool peeked_ = false;  // popup_decoder_ has decoded the key at the front of input_
  KeyStroke peeked_key_{};
  std::size_t peeked_length_ = 0;
};

}  // namespace velmo
