/*
 * Holds the terminal's bytes in one buffer and hands them out from its front, either raw up to the
 * hotkey or as decoded pop-up keys. read() fills the buffer, passing the bytes through the report
 * reader first while the terminal's answers are awaited. Both consumers go through decode_front(),
 * which keeps the one wait for an unfinished sequence. Since they share the buffer, bytes that one
 * leaves behind are there for the other.
 */
#include "host/unix/wrapper/terminal_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/unix/terminal/terminfo_keys.h"

namespace velmo {

TerminalInput::TerminalInput(std::uint8_t erase_character)
    : relay_decoder_(erase_character), popup_decoder_(erase_character) {}

// The relay learns them too: the hotkey may be a key that only the terminal's entry names.
void TerminalInput::learn_function_keys(const char* term) {
  add_terminal_function_keys(relay_decoder_, term);
  add_terminal_function_keys(popup_decoder_, term);
}

bool TerminalInput::read(int fd) {
  char buffer[4096];
  ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    if (awaiting_report_) {
      report_reader_.feed({buffer, static_cast<std::size_t>(count)});
      input_.append(report_reader_.typed());
      report_reader_.typed().clear();
    } else {
      input_.append(buffer, static_cast<std::size_t>(count));
    }
    // New bytes may complete the sequence, so if it is still unfinished its wait starts afresh.
    partial_ = false;
    return true;
  }
  // End of file (0) counts as closed; an interrupted or empty read does not.
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

void TerminalInput::await_terminal_report(int timeout_ms) {
  report_reader_ = TerminalReportReader{};
  awaiting_report_ = true;
  report_deadline_ = Clock::now() + std::chrono::milliseconds(timeout_ms);
}

int TerminalInput::report_timeout_ms() const {
  if (!awaiting_report_) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(report_deadline_ - Clock::now());
  // The cast drops fractions: with 0.4 ms left it gives 0, and the added 1 keeps the caller from
  // spinning until the deadline. Once 5 ms late, -5 + 1 is raised to 0.
  return std::max<int>(0, static_cast<int>(left.count()) + 1);
}

std::optional<TerminalReport> TerminalInput::take_terminal_report(bool now) {
  if (!awaiting_report_) return std::nullopt;
  // Without `now`, the report waits for the answers or the deadline, whichever comes first.
  if (!now && !report_reader_.report().answered && Clock::now() < report_deadline_)
    return std::nullopt;
  awaiting_report_ = false;
  report_reader_.finish();  // what was held back as the start of an answer was typed
  input_.append(report_reader_.typed());
  report_reader_.typed().clear();
  return report_reader_.report();
}

int TerminalInput::timeout_ms() const {
  if (!partial_) return -1;
  auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - partial_since_);
  // After 4 ms 6 remain; after 15 the result is 0 rather than -5, which a poll would take as no
  // limit.
  return std::max<int>(0, ESCAPE_TIMEOUT_MS - static_cast<int>(waited.count()));
}

bool TerminalInput::decode_front(KeyDecoder& decoder, DecodeResult& result,
                                 std::size_t& length) {
  // Worked out before decoding, so that the decoder is told when to stop waiting for more bytes.
  bool timed_out = partial_ && timeout_ms() == 0;
  result = decoder.decode(input_, timed_out);
  if (result.status == DecodeStatus::NeedMore) {
    if (!partial_) {
      partial_ = true;
      partial_since_ = Clock::now();
    }
    return false;
  }
  partial_ = false;
  // At least one byte, so that the callers' loops always advance.
  length = std::max<std::size_t>(result.consumed, 1);
  return true;
}

bool TerminalInput::relay_until_hotkey(std::uint8_t hotkey_scan_code, std::string& to_command) {
  DecodeResult result;
  std::size_t length = 0;
  while (!input_.empty() && decode_front(relay_decoder_, result, length)) {
    // A key that carries a character is not the hotkey, even with the same scan code.
    bool hotkey = result.status == DecodeStatus::Key && result.key.ascii == 0 &&
                  result.key.scan == hotkey_scan_code;
    if (!hotkey) to_command.append(input_, 0, length);
    input_.erase(0, length);
    if (hotkey) return true;
  }
  return false;
}

bool TerminalInput::popup_key(KeyStroke& key, bool consume) {
  DecodeResult result;
  std::size_t length = 0;
  // A key already peeked at is not decoded again, so taking it gives the same key that was shown.
  // Ignored sequences are dropped here, while the relay passes them on.
  while (!peeked_ && !input_.empty()) {
    if (!decode_front(popup_decoder_, result, length)) return false;
    if (result.status == DecodeStatus::Ignored) {
      input_.erase(0, length);
      continue;
    }
    peeked_ = true;
    peeked_key_ = result.key;
    peeked_length_ = length;
  }
  if (!peeked_) return false;
  key = peeked_key_;
  if (consume) {
    input_.erase(0, peeked_length_);
    peeked_ = false;
  }
  return true;
}

void TerminalInput::popup_ended() {
  // A key peeked at but not taken still has its bytes in the buffer, and they go to COMMAND. Its
  // remembered length would be wrong once the relay has erased them.
  peeked_ = false;
  partial_ = false;
}

}  // namespace velmo
