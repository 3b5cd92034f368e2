// A program run on the slave side of a real pseudo-terminal, its output read
// back through libvterm as a terminal window would show it.
//
// A background thread drains the master side as fast as the program writes, so
// the program never blocks on output, and feeds each chunk to the emulator.
// What libvterm replies to a query goes back to the program, as from a terminal
// window, unless the options ask for a terminal that stays silent.
//
// Every wait takes a timeout and polls a condition; none returns early on a
// guess. On destruction the program's process group is hung up, then killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <termios.h>
#include <vterm.h>

#include "support/string_filter.h"

namespace velmo::testing {

using Clock = std::chrono::steady_clock;
using Timeout = Clock::duration;
inline constexpr Timeout DEFAULT_TIMEOUT = std::chrono::seconds(15);

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb rgb_of(std::uint32_t hex);  // 0xRRGGBB

struct Colour {
  Rgb rgb;              // after libvterm's palette conversion
  int index = -1;       // the palette index the program chose, -1 for direct RGB
  bool is_default = false;  // the terminal's default colour (SGR 39 / 49)
  bool operator==(const Colour&) const = default;
};

struct CellInfo {
  std::string glyph = " ";  // UTF-8; blank and never-written cells are " ", a wide
                            // character's right half is ""
  int width = 1;
  Colour foreground, background;
  bool bold = false, underline = false, blink = false, reverse = false, italic = false;
  bool operator==(const CellInfo&) const = default;
};

struct CursorInfo {
  int row = 0, column = 0;
  bool visible = true;
  bool blink = true;
  int shape = 1;  // VTERM_PROP_CURSORSHAPE_*
  bool operator==(const CursorInfo&) const = default;
};

// Terminal modes a program sets and expects to keep.
struct ModeInfo {
  bool alternate_screen = false;
  bool application_cursor_keys = false;  // DECCKM
  bool application_keypad = false;       // DECKPAM
  bool bracketed_paste = false;
  int mouse = 0;                         // VTERM_PROP_MOUSE_*
  bool reverse_video = false;            // DECSCNM
  bool operator==(const ModeInfo&) const = default;
};

// Everything a user could see or a program could rely on, frozen.
struct Snapshot {
  int rows = 0, columns = 0;
  std::vector<CellInfo> cells;  // row by row
  CursorInfo cursor;
  ModeInfo modes;
  const CellInfo& at(int row, int column) const { return cells[row * columns + column]; }
  bool operator==(const Snapshot&) const = default;
};
// The first few differences, readable, for a failure message; "" when equal.
std::string describe_difference(const Snapshot& expected, const Snapshot& actual);

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
  // Set in the program's environment (replacing inherited values); TERM is
  // xterm-256color unless given here.
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> unset;  // removed from the inherited environment
  std::string directory;           // working directory; "" keeps ours
  int rows = 25, columns = 80;
  // Off for throughput runs: bytes are only counted, never parsed or kept.
  bool emulate = true;
  // Off: a terminal without an alternate screen (a vt100, GNU screen by default),
  // where switching to it changes nothing.
  bool alternate_screen = true;
  // What libvterm replies to the program's queries (cursor position, device
  // attributes, DECRQM) is written back, as a terminal window does; except that
  // a terminal without an alternate screen does not answer DECRQM about it.
  // Off: the terminal stays silent, and velmo waits for its answers in vain.
  bool answer_queries = true;
  bool keep_output = true;
};

class PtyHarness {
 public:
  explicit PtyHarness(PtyOptions options);
  ~PtyHarness();
  PtyHarness(const PtyHarness&) = delete;
  PtyHarness& operator=(const PtyHarness&) = delete;

  pid_t pid() const { return pid_; }

  // Writes every byte to the master side, in one write() where the kernel allows.
  void send(std::string_view bytes);

  // The terminal window goes away: the master side closes (the screen stays
  // as it was last read).
  void hang_up();

  // The terminal's settings (as the program sets them with tcsetattr), and
  // those it had before the program started.
  termios terminal_settings() const;
  const termios& initial_terminal_settings() const { return initial_settings_; }

  // True as soon as the predicate holds (re-checked after every chunk of
  // output), false when the timeout passes first.
  bool wait_for(const std::function<bool(const PtyHarness&)>& predicate,
                Timeout timeout = DEFAULT_TIMEOUT) const;
  bool wait_for_text(std::string_view text, Timeout timeout = DEFAULT_TIMEOUT) const;
  bool wait_for_row(int row, std::string_view text, Timeout timeout = DEFAULT_TIMEOUT) const;
  // True once no output has arrived for `quiet`, false if output keeps coming.
  bool wait_quiet(Timeout quiet, Timeout timeout = DEFAULT_TIMEOUT) const;

  // The screen as emulated now. Rows are UTF-8 with trailing blanks trimmed.
  int rows() const;
  int columns() const;
  std::string row_text(int row) const;
  std::string row_text(int row, int first_column, int length) const;  // untrimmed
  bool screen_contains(std::string_view text) const;
  CellInfo cell(int row, int column) const;
  CursorInfo cursor() const;
  ModeInfo modes() const;
  Snapshot snapshot() const;
  std::string screen_dump() const;  // every row, numbered, for failure messages
  // Lines the program scrolled off the top of the main screen into the
  // terminal's scrollback.
  int scrollback_lines() const;

  // As a terminal window being resized: the emulator first, then TIOCSWINSZ,
  // on which the kernel sends SIGWINCH to the foreground process group.
  void resize(int rows, int columns);

  std::string raw_output() const;
  std::uint64_t bytes_received() const;
  // When the latest output was read (before the emulator parsed it).
  Clock::time_point last_output_time() const;

  // The exit code, 128 + the signal number for a program killed by a signal,
  // or nothing when it is still running at the timeout. Output written before
  // the exit is on the screen when this returns.
  std::optional<int> wait_exit(Timeout timeout = DEFAULT_TIMEOUT);

 private:
  void start(const PtyOptions& options);
  void read_loop();
  void feed(const char* bytes, std::size_t length, Clock::time_point arrived);
  void probe_modes(ModeInfo& modes) const;
  CellInfo cell_locked(int row, int column) const;
  std::string row_text_locked(int row) const;
  bool reap(int flags);
  void stop_reader();

  static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
  static int on_pushline(int columns, const VTermScreenCell* cells, void* user);
  static void on_output(const char* bytes, std::size_t length, void* user);

  PtyOptions options_;
  pid_t pid_ = -1;
  int master_ = -1;
  int wake_pipe_[2] = {-1, -1};  // tells the reader to stop
  termios initial_settings_{};
  std::optional<int> exit_status_;

  mutable std::recursive_mutex mutex_;
  mutable std::condition_variable_any changed_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};  // libvterm keeps the pointer
  int rows_, columns_;
  std::string output_;
  velmo::StringFilter strings_;  // what this libvterm would show as text, unlike terminals
  std::string filtered_;
  std::uint64_t bytes_ = 0;
  Clock::time_point last_output_;
  bool eof_ = false;
  CursorInfo cursor_props_;
  bool alternate_screen_ = false;
  bool reverse_video_ = false;
  int mouse_ = 0;
  int scrollback_ = 0;
  mutable std::string* probe_ = nullptr;  // where libvterm's replies go while probing

  std::thread reader_;
};

// A program run to completion with its standard streams on pipes (standard input
// from a file, /dev/null by default), as from a script.
struct PipedResult {
  std::string out, err;
  int status = -1;  // as PtyHarness::wait_exit
};
PipedResult run_with_pipes(const PtyOptions& options, const std::string& input_file = "/dev/null",
                           Timeout timeout = DEFAULT_TIMEOUT);

}  // namespace velmo::testing
