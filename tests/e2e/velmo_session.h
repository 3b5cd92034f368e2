// What every end-to-end test shares: velmo started in a real pseudo-terminal,
// inside its own scratch directory (HOME, runtime directory, printer sink), so
// that resident copies of different tests never meet and nothing is printed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace velmo::testing {

using namespace std::chrono_literals;

// Keys as an xterm sends them; the tty's erase character is DEL, so Bksp is 7F
// and Ctrl-Bksp ^H.
inline constexpr char ALT_T[] = "\x1bt";
inline constexpr char ESC[] = "\x1b";
inline constexpr char ENTER[] = "\r";
inline constexpr char CTRL_ENTER[] = "\n";
inline constexpr char CTRL_BKSP[] = "\x08";
inline constexpr char CTRL_C[] = "\x03";
inline constexpr char TAB[] = "\t";
inline constexpr char DOWN[] = "\x1b[B";
inline constexpr char RIGHT[] = "\x1b[C";
inline constexpr char HOME[] = "\x1b[H";
inline constexpr char INS[] = "\x1b[2~";
inline constexpr char F3[] = "\x1bOR";
inline constexpr char F4[] = "\x1bOS";
inline constexpr char F5[] = "\x1b[15~";
inline constexpr char F6[] = "\x1b[17~";
inline constexpr char F8[] = "\x1b[19~";
inline constexpr char F9[] = "\x1b[20~";
inline constexpr char F10[] = "\x1b[21~";
inline constexpr char SHIFT_F10[] = "\x1b[21;2~";

inline constexpr char BANNER_TOP[] = "╔══════════════ ZEF VELMO! ══════════════╗";
inline constexpr char BANNER_MIDDLE[] = "║                                        ║";
inline constexpr char BANNER_ALT_T[] = "╚════════ Press ALT-T for Velmo ═════════╝";
inline constexpr char BANNER_INSTALLED[] = "╚═══════ Velmo already installed. ═══════╝";
inline constexpr char BANNER_USER_KEY[] = "╚════ Invocation key is user defined ════╝";

inline constexpr char LIST_TITLE[] = " Things To Do VELMO";
inline constexpr char STATUS_TEXT[] = "THINGS.2DO     1 Tasks      Press F1 for Help.";

// velmo's COMMAND for a predictable interactive shell with the prompt "$ ".
std::vector<std::string> bash_command();

class VelmoSession {
 public:
  VelmoSession();

  const TempDir& dir() const { return dir_; }
  const std::string& runtime_dir() const { return runtime_dir_; }
  // $XDG_STATE_HOME: rescued lists go to its velmo folder.
  std::string state_dir() const { return dir_ / "state"; }

  // The options for `velmo ARGS...` in the scratch directory: HOME, an empty
  // runtime directory of mode 0700, XDG_STATE_HOME, the printer sink, PS1, and nothing of
  // ours that would make velmo think it is already running.
  PtyOptions options(std::vector<std::string> args, int rows = 25, int columns = 80) const;
  std::unique_ptr<PtyHarness> start(std::vector<std::string> args, int rows = 25,
                                    int columns = 80) const;
  // Another program in the same surroundings, e.g. a shell that starts velmo
  // itself ("$VELMO" is velmo's path).
  PtyOptions program_options(std::vector<std::string> argv, int rows = 25, int columns = 80) const;
  std::unique_ptr<PtyHarness> start_program(std::vector<std::string> argv) const;
  // velmo around bash.
  std::unique_ptr<PtyHarness> start_shell(std::vector<std::string> switches = {}, int rows = 25,
                                          int columns = 80) const;

 private:
  TempDir dir_;
  std::string runtime_dir_;
};

// The shell waits at a fresh prompt "$ " with nothing typed.
bool wait_for_prompt(const PtyHarness& h, Timeout timeout = DEFAULT_TIMEOUT);
// The list is up with its last row and its status text drawn, the frame's
// corner at (top, left).
bool list_shown(const PtyHarness& h, int top = 0, int left = 0);
// Waits until the screen is exactly `expected` again.
bool wait_for_snapshot(const PtyHarness& h, const Snapshot& expected, Timeout timeout = DEFAULT_TIMEOUT);
// Opens the list over whatever is on the screen, closes it with Esc and
// expects the screen and the scrollback exactly as they were.
void pop_up_and_back(PtyHarness& h);

// For a program that draws until the file "done" once the file "go" exists
// (in its session's directory): the screen it leaves on a terminal of its own.
Snapshot screen_without_velmo(const std::string& shell_script);
// Opens the list over such a program, lets it draw while the list is up, closes
// the list and expects `expected`, the screen that program leaves without velmo.
void pop_up_while_it_draws(VelmoSession& session, PtyHarness& h, const Snapshot& expected);

// Today as the list writes it in a task: MM/DD.
std::string today_month_day();

// A list file's record of a task entered and due on `date`, the description
// padded to its 48 characters.
std::string list_record(const std::string& date, const std::string& priority,
                        std::string description, const std::string& time);

// The resident copy's own socket, the one file in its runtime directory.
std::string kit_socket(const VelmoSession& session);

}  // namespace velmo::testing
