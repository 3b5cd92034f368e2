/*
 * Starts a program on a fresh pseudo-terminal, or on plain pipes, and gives a test its output,
 * screen and exit status. Bytes go from master_ through read_loop to feed, which filters them,
 * passes them to libvterm and wakes the waiting calls. The reader thread and the test's thread
 * share the emulator, the counters and eof_ under mutex_, which is recursive because public
 * queries are called from predicates and from each other while it is held. The reader must be
 * joined before master_ is closed; hang_up and the destructor both keep that order.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "support/vterm_replay.h"

extern char** environ;

namespace velmo::testing {

namespace {

using namespace std::chrono_literals;

// Reads errno, so it has to be called straight after the failing call, before anything else can
// overwrite it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A program started for another harness would otherwise inherit the pty: a stray slave copy holds
// back the end of output, a stray master copy the hang-up.
void set_cloexec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// argv and envp as exec wants them, built before fork so that the child only
// makes async-signal-safe calls.
struct ExecImage {
  // The pointers in argv and envp point into these strings. Moving the struct keeps them valid; a
  // copy's pointers would still refer to the original.
  std::vector<std::string> argv_storage, env_storage;
  std::vector<char*> argv, envp;
};

// Throws on an empty argv, since argv[0] names the program to run. The environment is the
// inherited one, minus replaced and unset names, plus the given values.
ExecImage exec_image(const PtyOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("PtyHarness: empty argv");
  ExecImage image;
  image.argv_storage = options.argv;

  // Names to leave out when inheriting. Given values are appended afterwards, so a name that is
  // both unset and given ends up set.
  std::set<std::string> replaced(options.unset.begin(), options.unset.end());
  bool term_given = false;
  for (const auto& [name, value] : options.environment) {
    replaced.insert(name);
    term_given = term_given || name == "TERM";
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string name(text.substr(0, text.find('=')));
    // An inherited TERM does not get through in either case: if one is given it is already in the
    // replaced set, and if not, the default added below takes its place.
    if (replaced.count(name) == 0 && (term_given || name != "TERM"))
      image.env_storage.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) image.env_storage.push_back(name + "=" + value);
  if (!term_given) image.env_storage.emplace_back("TERM=xterm-256color");

  // Pointers are taken only now that both storage vectors are complete. Growing a vector moves its
  // strings, and a short string keeps its bytes inside itself, so earlier pointers would dangle.
  for (auto& arg : image.argv_storage) image.argv.push_back(arg.data());
  image.argv.push_back(nullptr);
  for (auto& entry : image.env_storage) image.envp.push_back(entry.data());
  image.envp.push_back(nullptr);
  return image;
}

// In the child, after fork: the signal state a freshly started program
// expects, whatever the test runner did to its own.
void reset_signals() {
  // The blocked mask and ignored signals both survive exec, so each has to be undone here.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP,
                            SIGTTIN, SIGTTOU, SIGWINCH})
    ::signal(signal_number, SIG_DFL);
  // Tests end programs with signals that dump core by default.
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
}

// Leaves by _exit, so that the child does not run the test runner's exit handlers or flush its
// copied stdio buffers. Messages go to standard error, which is the emulated screen or
// PipedResult::err.
[[noreturn]] void exec_in_child(ExecImage& image, const std::string& directory) {
  reset_signals();
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
    const char message[] = "harness: cannot enter the working directory\n";
    [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(127);
  }
  ::execvpe(image.argv[0], image.argv.data(), image.envp.data());
  // Reached only when exec failed, as a successful one does not return.
  const char message[] = "harness: cannot run the program\n";
  [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(127);
}

// Exit code 3 gives 3; death by SIGTERM (15) gives 143. A program that itself exits with 143 looks
// the same.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The index must be read before the conversion, which overwrites raw with RGB; raw is a copy, so
// the caller's cell is untouched. The caller works out is_default because foreground and
// background have separate tests.
Colour colour_of(const VTermScreen* screen, VTermColor raw, bool is_default) {
  Colour colour;
  colour.is_default = is_default;
  if (VTERM_COLOR_IS_INDEXED(&raw)) colour.index = raw.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &raw);
  colour.rgb = Rgb{raw.rgb.red, raw.rgb.green, raw.rgb.blue};
  return colour;
}

// For "ab  " the last non-blank is at 1, so erasing starts at 2. For an all-blank text npos + 1
// wraps to 0 and everything goes.
std::string trim_right(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Red chosen as palette entry 9 reads "#FF0000/idx9"; the suffixes appear only where they apply.
std::string describe(const Colour& colour) {
  char text[48];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.rgb.red, colour.rgb.green,
                colour.rgb.blue);
  std::string out = text;
  if (colour.index >= 0) out += "/idx" + std::to_string(colour.index);
  if (colour.is_default) out += "/default";
  return out;
}

std::string describe(const CellInfo& cell) {
  std::string out = "'" + cell.glyph + "' fg " + describe(cell.foreground) + " bg " +
                    describe(cell.background);
  if (cell.bold) out += " bold";
  if (cell.underline) out += " underline";
  if (cell.blink) out += " blink";
  if (cell.reverse) out += " reverse";
  if (cell.italic) out += " italic";
  return out;
}

std::string describe(const CursorInfo& c) {
  std::string out = "(";
  out += std::to_string(c.row);
  out += ',';
  out += std::to_string(c.column);
  out += ')';
  out += c.visible ? " visible" : " hidden";
  out += " shape ";
  out += std::to_string(c.shape);
  out += c.blink ? " blinking" : " steady";
  return out;
}

std::string describe(const ModeInfo& m) {
  return std::string("altscreen=") + (m.alternate_screen ? "1" : "0") +
         " DECCKM=" + (m.application_cursor_keys ? "1" : "0") +
         " DECKPAM=" + (m.application_keypad ? "1" : "0") +
         " paste=" + (m.bracketed_paste ? "1" : "0") + " mouse=" + std::to_string(m.mouse) +
         " DECSCNM=" + (m.reverse_video ? "1" : "0");
}

}  // namespace

// The casts keep the low eight bits of each shift: 0x12AB34 gives 0x12, 0xAB and 0x34. Bits above
// the lowest 24 are ignored.
Rgb rgb_of(std::uint32_t hex) {
  return Rgb{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
             static_cast<std::uint8_t>(hex)};
}

// A size difference is reported alone, since cells of differently shaped screens cannot be paired
// by row and column.
std::string describe_difference(const Snapshot& expected, const Snapshot& actual) {
  if (expected.rows != actual.rows || expected.columns != actual.columns)
    return "size " + std::to_string(expected.rows) + "x" + std::to_string(expected.columns) +
           " became " + std::to_string(actual.rows) + "x" + std::to_string(actual.columns);
  std::string out;
  if (!(expected.cursor == actual.cursor))
    out += "cursor " + describe(expected.cursor) + " became " + describe(actual.cursor) + "\n";
  if (!(expected.modes == actual.modes))
    out += "modes " + describe(expected.modes) + " became " + describe(actual.modes) + "\n";
  int shown = 0, differing = 0;
  for (int row = 0; row < expected.rows; ++row) {
    for (int column = 0; column < expected.columns; ++column) {
      const CellInfo& a = expected.at(row, column);
      const CellInfo& b = actual.at(row, column);
      if (a == b) continue;
      ++differing;
      if (shown++ < 8)
        out += "cell (" + std::to_string(row) + "," + std::to_string(column) + ") " +
               describe(a) + " became " + describe(b) + "\n";
    }
  }
  if (differing > shown) out += std::to_string(differing - shown) + " more cells differ\n";
  return out;
}

PtyHarness::PtyHarness(PtyOptions options)
    : options_(std::move(options)), rows_(options_.rows), columns_(options_.columns) {
  // With emulation off, vterm_ and screen_ stay null; the screen queries then answer with blank
  // cells and default values.
  if (options_.emulate) {
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &PtyHarness::on_output, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, options_.alternate_screen ? 1 : 0);
    callbacks_.settermprop = &PtyHarness::on_settermprop;
    callbacks_.sb_pushline = &PtyHarness::on_pushline;
    // Installed before the reset, so that the properties the reset sets reach on_settermprop. All
    // of this comes before start, whose reader thread feeds the emulator at once.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  // Until the first output arrives, wait_quiet counts from here.
  last_output_ = Clock::now();
  try {
    start(options_);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the emulator is freed
    // here.
    if (vterm_ != nullptr) vterm_free(vterm_);
    throw;
  }
}

// The image is built first, so an empty argv throws before anything is opened. The master is made
// non-blocking because read_loop drains it until EAGAIN and send must be able to wait with poll.
void PtyHarness::start(const PtyOptions& options) {
  ExecImage image = exec_image(options);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  set_cloexec(master_);
  set_cloexec(slave);
  // Taken before the fork, while the program cannot yet have changed anything.
  if (::tcgetattr(slave, &initial_settings_) != 0) fail("tcgetattr");
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) fail("pipe2");

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  // The child ends with 126 if the terminal cannot be attached and 127 if the directory or program
  // fails. The copies login_tty puts on standard input, output and error do not carry
  // close-on-exec, so they survive exec.
  if (pid_ == 0) {
    // login_tty: a new session with the slave as controlling terminal and stdio.
    if (::login_tty(slave) != 0) ::_exit(126);
    exec_in_child(image, options.directory);
  }
  ::close(slave);
  // Started last, when the descriptors it polls exist. The parent's slave copy is closed by now;
  // while it stayed open, the reader would not see the end of output.
  reader_ = std::thread([this] { read_loop(); });
}

PtyHarness::~PtyHarness() {
  stop_reader();
  // Closing the master is the terminal window going away: the session leader
  // is hung up. Whatever ignores that is killed.
  if (master_ >= 0) ::close(master_);
  // Skipped if wait_exit already collected the status. Otherwise the program gets up to one second
  // to end by itself after the hang-up.
  if (!exit_status_) {
    const auto deadline = Clock::now() + 1s;
    while (!reap(WNOHANG) && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  }
  // login_tty made the program a session leader, so its pid is also its group's id and the test
  // runner's group is not hit.
  if (pid_ > 0) ::kill(-pid_, SIGKILL);  // the group: also anything left behind
  // May block, as SIGKILL cannot be ignored; without this wait a zombie would remain.
  if (!exit_status_ && pid_ > 0) reap(0);
  for (int fd : wake_pipe_)
    if (fd >= 0) ::close(fd);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

// Does nothing once the reader is joined, so the destructor may follow hang_up. Do not call it
// holding mutex_: the reader may need that lock in feed before it can finish, and the join would
// wait forever.
void PtyHarness::stop_reader() {
  if (!reader_.joinable()) return;
  const char stop = 1;
  [[maybe_unused]] auto ignored = ::write(wake_pipe_[1], &stop, 1);
  reader_.join();
}

// True once there is nothing left to wait for. With WNOHANG, waitpid gives 0 for a running
// program, hence false. ECHILD means the status can no longer be had, recorded as -1.
bool PtyHarness::reap(int flags) {
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, flags);
  if (done == pid_) {
    exit_status_ = decode_status(status);
    return true;
  }
  if (done < 0 && errno == ECHILD) {
    exit_status_ = -1;
    return true;
  }
  return false;
}

void PtyHarness::read_loop() {
  // Large reads: a throughput run must measure the program, not this loop.
  std::vector<char> buffer(options_.emulate ? 256 * 1024 : 1024 * 1024);
  pollfd fds[2] = {{master_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wake pipe is looked at before the master, so a stop wins over unread output. This path
    // leaves eof_ alone; hang_up sets it itself.
    if (fds[1].revents != 0) return;
    // Everything already there in one go, timed when its last byte was read,
    // before any of it is parsed.
    std::size_t length = 0;
    Clock::time_point arrived;
    bool ended = false;
    // A full buffer also ends the loop, with ended still false; the rest is read on the next
    // round.
    while (length < buffer.size()) {
      ssize_t n = ::read(master_, buffer.data() + length, buffer.size() - length);
      if (n > 0) {
        length += static_cast<std::size_t>(n);
        arrived = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ended = n == 0 || errno != EAGAIN;  // EIO: every slave descriptor is closed
      break;
    }
    // The last bytes are fed before eof_ is set below, so whoever sees eof_ also sees the whole
    // output on the screen.
    if (length > 0) feed(buffer.data(), length, arrived);
    if (ended) break;
  }
  std::lock_guard lock(mutex_);
  eof_ = true;
  changed_.notify_all();
}

// Holds the lock for the whole chunk, so no query sees it half parsed. Replies libvterm makes
// while parsing go out through on_output on this same thread.
void PtyHarness::feed(const char* bytes, std::size_t length, Clock::time_point arrived) {
  std::lock_guard lock(mutex_);
  if (vterm_ != nullptr) {
    filtered_.clear();
    strings_.filter({bytes, length}, filtered_);
    vterm_input_write(vterm_, filtered_.data(), filtered_.size());
    vterm_screen_flush_damage(screen_);
  }
  // The raw bytes, not the filtered ones, are kept and counted. This has its own option: with
  // emulate off they are still kept unless keep_output is off too.
  if (options_.keep_output) output_.append(bytes, length);
  bytes_ += length;
  // The time of reading, not of parsing, so a slow parse does not count as output time.
  last_output_ = arrived;
  changed_.notify_all();
}

// If the kernel takes 4 of 10 bytes, the loop goes on with the other 6. A full input queue is
// retried until it has room; any other error throws, as does sending after hang_up. mutex_ is not
// taken, so the reader keeps draining meanwhile.
void PtyHarness::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) fail("write to pty");
      pollfd out{master_, POLLOUT, 0};
      ::poll(&out, 1, 100);  // the program is slow to read its input
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyHarness::hang_up() {
  stop_reader();
  if (master_ >= 0) ::close(master_);
  // Tells the destructor not to close it again and on_output to drop replies.
  master_ = -1;
  std::lock_guard lock(mutex_);
  // The stopped reader did not set this; without it wait_exit would sit out its wait for the end
  // of output.
  eof_ = true;
  changed_.notify_all();
}

termios PtyHarness::terminal_settings() const {
  termios settings{};
  if (::tcgetattr(master_, &settings) != 0) fail("tcgetattr");
  return settings;
}

// The predicate runs with mutex_ held and may call the public queries, but should not wait itself:
// waiting releases one level of the recursive lock, so the reader would stay shut out.
bool PtyHarness::wait_for(const std::function<bool(const PtyHarness&)>& predicate,
                          Timeout timeout) const {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Tested before the deadline, so even a zero timeout gets one check.
    if (predicate(*this)) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // Woken by output; the short cap re-checks predicates that look elsewhere
    // (files, other processes).
    changed_.wait_until(lock, std::min(deadline, now + 50ms));
  }
}

bool PtyHarness::wait_for_text(std::string_view text, Timeout timeout) const {
  return wait_for([text](const PtyHarness& h) { return h.screen_contains(text); }, timeout);
}

bool PtyHarness::wait_for_row(int row, std::string_view text, Timeout timeout) const {
  return wait_for(
      [row, text](const PtyHarness& h) {
        // row_text is trimmed, so blanks at the end of the wanted text match only if something
        // follows them on the row. A row beyond the screen does not match, even for an empty text.
        return row < h.rows() && h.row_text(row).find(text) != std::string::npos;
      },
      timeout);
}

// Quiet time before the call counts: with quiet at 200 ms and the last output 150 ms ago, it waits
// 50 ms more. New output moves the goal, which is recomputed on each pass.
bool PtyHarness::wait_quiet(Timeout quiet, Timeout timeout) const {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    if (now - last_output_ >= quiet) return true;
    if (now >= deadline) return false;
    changed_.wait_until(lock, std::min(deadline, last_output_ + quiet));
  }
}

int PtyHarness::rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

int PtyHarness::columns() const {
  std::lock_guard lock(mutex_);
  return columns_;
}

// The caller must hold mutex_. A position off the screen, or no emulator, gives a default blank
// cell rather than an error.
CellInfo PtyHarness::cell_locked(int row, int column) const {
  CellInfo cell;
  if (screen_ == nullptr || row < 0 || row >= rows_ || column < 0 || column >= columns_)
    return cell;
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw);
  // libvterm's mark for the right half of a wide character. An empty glyph makes the character
  // appear once in row text.
  if (raw.chars[0] == static_cast<std::uint32_t>(-1)) {
    cell.glyph.clear();
  } else if (raw.chars[0] != 0) {
    cell.glyph.clear();
    // A cell may hold a base character with combining marks, ended by a zero unless the array is
    // full.
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && raw.chars[k] != 0; ++k)
      cell.glyph += utf8_of(static_cast<char32_t>(raw.chars[k]));
  }
  cell.width = raw.width;
  cell.foreground = colour_of(screen_, raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
  cell.background = colour_of(screen_, raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
  cell.bold = raw.attrs.bold != 0;
  cell.underline = raw.attrs.underline != 0;
  cell.blink = raw.attrs.blink != 0;
  cell.reverse = raw.attrs.reverse != 0;
  cell.italic = raw.attrs.italic != 0;
  return cell;
}

CellInfo PtyHarness::cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  return cell_locked(row, column);
}

// The caller must hold mutex_. Offsets in the result are bytes, not columns, once a row holds wide
// or non-ASCII characters.
std::string PtyHarness::row_text_locked(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += cell_locked(row, column).glyph;
  return text;
}

std::string PtyHarness::row_text(int row) const {
  std::lock_guard lock(mutex_);
  return trim_right(row_text_locked(row));
}

// Columns off the screen read as blanks: 5 from column 78 of 80 gives two cells and three blanks.
std::string PtyHarness::row_text(int row, int first_column, int length) const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (int column = first_column; column < first_column + length; ++column)
    text += cell_locked(row, column).glyph;
  return text;
}

// Each row is searched separately and untrimmed, so text that wraps onto the next row is not
// found, while trailing blanks can match.
bool PtyHarness::screen_contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (int row = 0; row < rows_; ++row)
    if (row_text_locked(row).find(text) != std::string::npos) return true;
  return false;
}

CursorInfo PtyHarness::cursor() const {
  std::lock_guard lock(mutex_);
  // Visibility, blink and shape are collected by on_settermprop; the position is asked of libvterm
  // each time.
  CursorInfo cursor = cursor_props_;
  if (vterm_ != nullptr) {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    cursor.row = position.row;
    cursor.column = position.col;
  }
  return cursor;
}

// libvterm keeps some modes to itself; what it would send for a key or a
// paste under them tells them apart.
void PtyHarness::probe_modes(ModeInfo& modes) const {
  if (vterm_ == nullptr) return;
  std::string reply;
  // While this is set, on_output collects replies here instead of sending them to the program. The
  // caller holds mutex_, so feed cannot mix in replies of its own.
  probe_ = &reply;
  vterm_keyboard_key(vterm_, VTERM_KEY_UP, VTERM_MOD_NONE);
  // Up sends ESC O A in application mode and ESC [ A otherwise.
  modes.application_cursor_keys = reply == "\x1bOA";
  reply.clear();
  vterm_keyboard_key(vterm_, VTERM_KEY_KP_ENTER, VTERM_MOD_NONE);
  modes.application_keypad = reply == "\x1bOM";
  reply.clear();
  vterm_keyboard_start_paste(vterm_);
  // libvterm emits the paste marker only when the mode is on, so any reply means yes.
  modes.bracketed_paste = !reply.empty();
  vterm_keyboard_end_paste(vterm_);
  // Must be cleared before returning, as it points at a local string.
  probe_ = nullptr;
}

ModeInfo PtyHarness::modes() const {
  std::lock_guard lock(mutex_);
  ModeInfo modes;
  modes.alternate_screen = alternate_screen_;
  modes.mouse = mouse_;
  modes.reverse_video = reverse_video_;
  probe_modes(modes);
  return modes;
}

Snapshot PtyHarness::snapshot() const {
  std::lock_guard lock(mutex_);
  Snapshot shot;
  shot.rows = rows_;
  shot.columns = columns_;
  shot.cells.reserve(static_cast<std::size_t>(rows_ * columns_));
  // Row by row, as Snapshot::at expects: with 80 columns, (2, 5) is cell 165. The lock is held
  // throughout, so cells, cursor and modes belong to one moment.
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) shot.cells.push_back(cell_locked(row, column));
  shot.cursor = cursor();
  shot.modes = modes();
  return shot;
}

std::string PtyHarness::screen_dump() const {
  std::lock_guard lock(mutex_);
  std::string out = "screen " + std::to_string(rows_) + "x" + std::to_string(columns_) + ":\n";
  for (int row = 0; row < rows_; ++row) {
    char number[16];
    // Numbered from 0, like the row arguments of the other methods.
    std::snprintf(number, sizeof number, "%2d|", row);
    out += number + trim_right(row_text_locked(row)) + "\n";
  }
  return out;
}

int PtyHarness::scrollback_lines() const {
  std::lock_guard lock(mutex_);
  return scrollback_;
}

void PtyHarness::resize(int rows, int columns) {
  {
    std::lock_guard lock(mutex_);
    if (vterm_ != nullptr) vterm_set_size(vterm_, rows, columns);
    rows_ = rows;
    columns_ = columns;
  }
  // The emulator already has the new size, because the program may repaint as soon as it gets the
  // signal, and that output must be laid out at the new size.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

std::string PtyHarness::raw_output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::uint64_t PtyHarness::bytes_received() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

Clock::time_point PtyHarness::last_output_time() const {
  std::lock_guard lock(mutex_);
  return last_output_;
}

std::optional<int> PtyHarness::wait_exit(Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  // A status collected earlier is kept, so calling again after the exit is allowed.
  while (!exit_status_) {
    if (reap(WNOHANG)) break;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
  // The last output may still be in the pty; it ends when every slave
  // descriptor is closed, which a straggling grandchild may delay.
  std::unique_lock lock(mutex_);
  // Waits at most 3 seconds and not past the deadline; the status is returned whether or not the
  // end of output came in time.
  changed_.wait_until(lock, std::min(deadline, Clock::now() + 3s), [this] { return eof_; });
  return exit_status_;
}

// Takes no lock: it runs inside libvterm calls made under mutex_ or before the reader exists.
// Returning 1 accepts the change; libvterm does not adopt a property answered with 0.
int PtyHarness::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyHarness*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_props_.visible = value->boolean != 0; return 1;
    case VTERM_PROP_CURSORBLINK: self->cursor_props_.blink = value->boolean != 0; return 1;
    case VTERM_PROP_CURSORSHAPE: self->cursor_props_.shape = value->number; return 1;
    case VTERM_PROP_ALTSCREEN: self->alternate_screen_ = value->boolean != 0; return 1;
    case VTERM_PROP_REVERSE: self->reverse_video_ = value->boolean != 0; return 1;
    case VTERM_PROP_MOUSE: self->mouse_ = value->number; return 1;
    default: return 0;
  }
}

int PtyHarness::on_pushline(int, const VTermScreenCell*, void* user) {
  // Lines are counted, not stored.
  ++static_cast<PtyHarness*>(user)->scrollback_;
  return 1;
}

void PtyHarness::on_output(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<PtyHarness*>(user);
  if (self->probe_ != nullptr) {
    self->probe_->append(bytes, length);
    return;
  }
  if (!self->options_.answer_queries || self->master_ < 0) return;
  const std::string_view reply(bytes, length);
  // libvterm answers about its alternate screen whether or not its screen has one.
  if (!self->options_.alternate_screen &&
      (reply.starts_with("\x1b[?1049;") || reply.starts_with("\x1b[?1047;")))
    return;
  while (length > 0) {
    const ssize_t count = ::write(self->master_, bytes, length);
    // Gives up on the rest of the reply. This can run on the reader thread inside libvterm, where
    // waiting for a full input queue would stop the draining and an exception has no handler.
    if (count <= 0) return;
    bytes += count;
    length -= static_cast<std::size_t>(count);
  }
}

// The timeout covers the whole run, reading and waiting for the exit together. A program that
// outlives it is killed, and status stays -1.
PipedResult run_with_pipes(const PtyOptions& options, const std::string& input_file,
                           Timeout timeout) {
  ExecImage image = exec_image(options);
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe2");
  int input = ::open(input_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) fail("open " + input_file);

  pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::setsid();  // no controlling terminal: nothing reaches the one running the tests
    ::dup2(input, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    exec_in_child(image, options.directory);
  }
  ::close(input);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  PipedResult result;
  const auto deadline = Clock::now() + timeout;
  // Both pipes are polled together: were one drained first, a program filling the other would
  // block. poll skips negative descriptors, so setting one to -1 retires it.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  char buffer[4096];
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      // Any event counts, not just POLLIN, since a closed pipe may report only POLLHUP and the
      // read must then see the end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open_pipes;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int status = 0;
  pid_t done = 0;
  // Tried at least once even past the deadline, so a program that has ended still gets its status
  // when a child of its own held the pipes open.
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(2ms);
  if (done == pid) {
    result.status = decode_status(status);
  } else {  // out of time
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return result;
}

}  // namespace velmo::testing
