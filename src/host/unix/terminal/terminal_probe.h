// What the outer terminal tells about itself when velmo starts: whether it has an
// alternate screen (DECRQM of modes 1049 and 1047: some terminals that have both
// know only one of them by DECRQM), where its cursor is (the screen above it holds
// what was there before velmo), and that it has answered at all (DA1, which every
// terminal answers, is asked last, so that its answer ends the wait).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

struct TerminalReport {
  // DECRPM's values for 1049 and 1047: 0 not recognised, 1 set, 2 reset,
  // 3 permanently set, 4 permanently reset.
  std::optional<int> alternate_screen_mode;
  std::optional<int> alternate_buffer_mode;
  std::optional<int> cursor_row, cursor_column;  // 0-based
  bool answered = false;                     // the DA1 answer came
};

// The queries, in the order the answers end the wait.
inline constexpr std::string_view TERMINAL_QUERIES = "\x1b[?1049$p\x1b[?1047$p\x1b[6n\x1b[c";

// Takes the answers out of the terminal's input; whatever else arrives (keys typed
// meanwhile) is kept in order.
class TerminalReportReader {
 public:
  void feed(std::string_view bytes);
  // No more comes: what was held back as the start of an answer was typed.
  void finish();
  const TerminalReport& report() const { return report_; }
  std::string& typed() { return typed_; }

 private:
  bool take_answer(std::string_view sequence);

  TerminalReport report_;
  std::string pending_;  // an answer cut between reads
  std::string typed_;
};

// Whether drawing on the alternate screen leaves the main screen to the terminal:
// yes where the terminal says either mode is there, no where it says 1049 is
// permanently off; otherwise as its terminfo entry has smcup, except inside GNU
// screen (which answers no DECRQM and keeps its alternate screen off unless told
// otherwise).
bool terminal_keeps_main_screen(const TerminalReport& report, const char* term,
                                const char* screen_session, const char* tmux);

}  // namespace velmo
