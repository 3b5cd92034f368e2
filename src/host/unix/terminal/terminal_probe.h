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
  // xterm's metaSendsEscape and altSendsEscape (1036, 1039): reset, Alt-T comes
  // as an 8-bit character, not as ESC t. And reverse video (DECSCNM, 5).
  std::optional<int> meta_sends_escape_mode;
  std::optional<int> alt_sends_escape_mode;
  std::optional<int> reverse_video_mode;
  // The cursor style (DECSCUSR's parameter) as DECRQSS reports it.
  std::optional<int> cursor_style;
  std::optional<int> cursor_row, cursor_column;  // 0-based
  bool answered = false;                     // the DA1 answer came
};

// The queries, in the order the answers end the wait. The cursor style is asked
// (DECRQSS, a DCS string) only of a terminal whose terminfo entry says it has
// cursor styles (Se): the Linux console and GNU screen, which have none, show
// a DCS they do not know as text.
std::string terminal_queries(const char* term, const char* screen_session, const char* tmux);

// Inside GNU screen, whose entries (screen.*) describe screen rather than the
// terminal it runs in.
bool in_gnu_screen(const char* term, const char* screen_session, const char* tmux);

// DECRPM's "set" and "permanently set".
inline bool mode_is_set(std::optional<int> mode) { return mode == 1 || mode == 3; }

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

// xterm and mlterm send Alt and Meta with a letter as an 8-bit character by
// default, where the hotkey would never arrive. Where the terminal says these
// modes are reset, velmo sets them for as long as it runs (only Alt and Meta
// change: AltGr and compose input stay as they are) and resets them at the end.
std::string escape_sending_on(const TerminalReport& report);
std::string escape_sending_off(const TerminalReport& report);

}  // namespace velmo
