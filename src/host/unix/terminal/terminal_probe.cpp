/*
 * Builds the start-up queries for the outer terminal, sorts its replies from typed keys, and turns
 * the replies into decisions. The bytes of terminal_queries go out first; input then passes
 * through feed, which fills the report and puts everything else in typed_. Once no more input is
 * expected, finish releases what was held back. The filled report then drives the Alt and Meta
 * switching and the choice about the main screen, with the terminfo entry as fallback for the
 * latter.
 */
#include "host/unix/terminal/terminal_probe.h"

#include <charconv>
#include <vector>

#include "host/unix/terminal/csi_numbers.h"
#include "host/unix/terminal/terminfo_entry.h"

namespace velmo {

namespace {

constexpr char ESC = '\x1b';
// Bounds how long an unfinished sequence is held back: at 64 bytes without an end it stops
// counting as an answer.
constexpr std::size_t LONGEST_ANSWER = 64;

bool is_parameter(char c) { return (c >= '0' && c <= '9') || c == ';' || c == '?' || c == '$'; }

// The length of a DECRQSS answer at the front (ESC P 1 $ r ... ESC \\).
std::size_t status_string_length(std::string_view bytes) {
  // The search starts at 2 to pass over ESC P, so the result is at least 4, which take_answer
  // relies on when it strips both ends.
  const std::size_t end = bytes.substr(0, LONGEST_ANSWER).find("\x1b\\", 2);
  if (end != std::string_view::npos) return end + 2;
  return bytes.size() < LONGEST_ANSWER ? std::string_view::npos : 0;
}

// The length of the CSI answer at the front (ESC [ parameters final) or of a
// status string, 0 when the bytes are no such sequence, npos when it is cut short.
std::size_t answer_length(std::string_view bytes) {
  // Needs at least one byte, which feed guarantees. A lone ESC may be a key or a cut answer, so it
  // waits for more input.
  if (bytes.size() < 2) return bytes[0] == ESC ? std::string_view::npos : 0;
  if (bytes[0] == ESC && bytes[1] == 'P') return status_string_length(bytes);
  if (bytes[0] != ESC || bytes[1] != '[') return 0;
  for (std::size_t k = 2; k < bytes.size() && k < LONGEST_ANSWER; ++k)
    if (!is_parameter(bytes[k])) return k + 1;
  return bytes.size() < LONGEST_ANSWER ? std::string_view::npos : 0;
}

}  // namespace

void TerminalReportReader::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const std::size_t esc = rest.find(ESC);
    typed_.append(rest.substr(0, esc));
    if (esc == std::string_view::npos) {
      rest = {};
      break;
    }
    rest.remove_prefix(esc);
    const std::size_t length = answer_length(rest);
    if (length == std::string_view::npos) break;  // the rest comes with the next read
    // With length 0 only the ESC is typed, and the scan resumes right behind it. A complete
    // sequence that is no answer, such as ESC [ A from an arrow key, is typed whole.
    if (length == 0 || !take_answer(rest.substr(0, length))) {
      const std::size_t kept = length == 0 ? 1 : length;
      typed_.append(rest.substr(0, kept));
      rest.remove_prefix(kept);
      continue;
    }
    rest.remove_prefix(length);
  }
  pending_.assign(rest);
}

void TerminalReportReader::finish() {
  typed_.append(pending_);
  pending_.clear();
}

bool TerminalReportReader::take_answer(std::string_view sequence) {
  if (sequence[1] == 'P') {
    // "1$r" and the setting, here "N q"; "0$r" for a request not understood.
    std::string_view body = sequence.substr(2, sequence.size() - 4);
    if (body.starts_with("1$r") && body.ends_with(" q")) {
      // For the body "1$r2 q", six bytes long, this passes the single byte "2".
      report_.cursor_style = csi_numbers(body.substr(3, body.size() - 5))[0];
      return true;
    }
    return body.starts_with("0$r") || body.starts_with("1$r");
  }
  const char final_byte = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (final_byte == 'c' && body.starts_with('?')) {
    report_.answered = true;
    return true;
  }
  if (final_byte == 'y' && body.starts_with('?') && body.ends_with('$')) {
    // ESC [ ? 1049 ; 2 $ y has the body "?1049;2$", which leaves "1049;2": the mode, then its
    // state.
    const std::vector<int> values = csi_numbers(body.substr(1, body.size() - 2));
    if (values.size() != 2) return false;
    switch (values[0]) {
      case 1049: report_.alternate_screen_mode = values[1]; return true;
      case 1047: report_.alternate_buffer_mode = values[1]; return true;
      case 1036: report_.meta_sends_escape_mode = values[1]; return true;
      case 1039: report_.alt_sends_escape_mode = values[1]; return true;
      case 5: report_.reverse_video_mode = values[1]; return true;
      default: return false;
    }
  }
  // Only the first position report is taken; later sequences of this form go to typed_.
  if (final_byte == 'R' && !report_.cursor_row && !body.starts_with('?')) {
    const std::vector<int> values = csi_numbers(body);
    if (values.size() != 2 || values[0] < 1 || values[1] < 1) return false;
    // The terminal counts from 1: 24;80 is stored as row 23, column 79.
    report_.cursor_row = values[0] - 1;
    report_.cursor_column = values[1] - 1;
    return true;
  }
  return false;
}

// GNU screen (its entries are named screen.*, even with cursor styles) answers
// no DECRQM, shows a DCS it does not know as text, and keeps its alternate
// screen off unless told otherwise.
bool in_gnu_screen(const char* term, const char* screen_session, const char* tmux) {
  // tmux also uses entries named screen, so a non-empty tmux value rules GNU screen out.
  return screen_session != nullptr && *screen_session != '\0' && (tmux == nullptr || *tmux == '\0') &&
         term != nullptr && std::string_view(term).starts_with("screen");
}

std::string terminal_queries(const char* term, const char* screen_session, const char* tmux) {
  std::string queries = "\x1b[?1049$p\x1b[?1047$p\x1b[?1036$p\x1b[?1039$p\x1b[?5$p";
  const std::optional<TerminfoEntry> entry = TerminfoEntry::load(term);
  if (entry && entry->extended_string("Se") && !in_gnu_screen(term, screen_session, tmux))
    queries += "\x1bP$q q\x1b\\";
  // A new query belongs before ESC [ c, whose answer sets answered.
  return queries + "\x1b[6n\x1b[c";
}

std::string escape_sending_on(const TerminalReport& report) {
  std::string out;
  if (report.meta_sends_escape_mode == 2) out += "\x1b[?1036h";
  if (report.alt_sends_escape_mode == 2) out += "\x1b[?1039h";
  return out;
}

// Needs the same report as escape_sending_on, so that only modes switched on there are reset.
std::string escape_sending_off(const TerminalReport& report) {
  std::string out;
  if (report.meta_sends_escape_mode == 2) out += "\x1b[?1036l";
  if (report.alt_sends_escape_mode == 2) out += "\x1b[?1039l";
  return out;
}

bool terminal_keeps_main_screen(const TerminalReport& report, const char* term,
                                const char* screen_session, const char* tmux) {
  auto is_there = [](std::optional<int> mode) { return mode && *mode >= 1 && *mode <= 3; };
  // One mode being there is enough, even if the other reports 4.
  if (is_there(report.alternate_screen_mode) || is_there(report.alternate_buffer_mode))
    return true;
  // A 0 or a missing answer decides nothing and falls through to terminfo.
  if (report.alternate_screen_mode == 4) return false;
  const std::optional<TerminfoEntry> entry = TerminfoEntry::load(term);
  if (!entry || !entry->string_capability(TERMINFO_ENTER_CA_MODE)) return false;
  return !in_gnu_screen(term, screen_session, tmux);
}

}  // namespace velmo
