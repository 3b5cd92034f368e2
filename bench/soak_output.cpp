// The soak's COMMAND. What its stream holds, burst by burst:
//
// A burst lasts a fixed time and is a run of chunks drawn at random (from the
// soak's seed and the burst's number, so that a seed gives the same chunks):
//  - plain text lines: ASCII words, accented letters, box drawing, wide CJK;
//  - coloured text: SGR 16-colour, 256-colour and direct colour, bold,
//    underline, reverse, each run closed by SGR 0;
//  - raw random bytes, 16 to 512 at a time, any value 00-FF: C0 and C1
//    controls, ESC, broken UTF-8, whatever a parser can be handed;
//  - fragments picked to leave a terminal in a hard state: strings opened and
//    never closed (DCS, OSC, APC, PM, SOS), half sequences, the alternate
//    screen, mouse reporting, bracketed paste, the kitty keyboard protocol and
//    modifyOtherKeys, cursor-key and keypad modes, scroll regions, origin
//    mode, reverse video, a hidden cursor, DEC graphics, no autowrap, and
//    queries a terminal would answer;
//  - now and then a 64 KB flood of lines, to press the relay.
//
// Two things are left out because libvterm 0.1.4 (Debian 12), which
// emulates the soak's own terminal, crashes on them: a CSI with more than 16
// parameters, and insert mode (CSI 4 h) followed by certain text, such as a
// C1 control in UTF-8 and then a letter. Whether velmo's own emulator of a
// full-screen COMMAND survives them is for the tests of that screen.
//
// Every burst ends with CAN (cancels a sequence being read), ST (ends a
// string CAN left open), a whole UTF-8 character (ends a half one: libvterm
// otherwise keeps a stray lead byte through RIS and spoils the next
// non-ASCII character it is sent) and RIS (ESC c: the power-on state), so
// that whatever the random part left behind, the pop-up that follows meets a
// sane terminal:
// the check that the list is visible then tests velmo, not the luck of the
// stream. After the reset only safe text follows until the next burst: every
// 10 ms a block of coloured filler lines and a line "tick n k", k counting up.
// It goes on while the list is open, so the screen that comes back must show
// what was written meanwhile.
#include "soak_output.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <random>
#include <thread>

namespace velmo::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view BURST_END = "\x18\x1b\\\xc3\xa9\x1b" "c";

constexpr auto WORDS = std::to_array<std::string_view>({
    "alpha", "relay", "pop-up", "buffer", "cursor", "list", "kernel",
    "café", "naïve", "Größe", "│box┼drawing│", "漢字", "ÆØÅ", "→←↑↓"});

constexpr auto HARD_FRAGMENTS = std::to_array<std::string_view>({
    "\x1bPq#0;2;0;0;0#0~~@@",  // DCS (sixel), left open
    "\x1bP$q",                 // DECRQSS, left open
    "\x1b]0;a title",          // OSC title, left open
    "\x1b]8;;http://x/\x1b\\link",
    "\x1b]52;c;aGVsbG8=",      // clipboard, left open
    "\x1b_Gf=24,s=10;AAAA",    // APC, left open
    "\x1b^privacy message",    // PM, left open
    "\x1bXstart of string",    // SOS, left open
    "\x1b[38;5",               // half SGR
    "\x1b[",
    "\x1b",
    "\x1b[?",
    "\xe2\x94",                // half a UTF-8 character
    "\x1b[?1049h", "\x1b[?1049l", "\x1b[?47h", "\x1b[?1047h",
    "\x1b[?1000h\x1b[?1006h", "\x1b[?1003h",
    "\x1b[?2004h",
    "\x1b[>1u", "\x1b[>4;2m",  // kitty keyboard, modifyOtherKeys
    "\x1b[?1h", "\x1b=",       // cursor keys, keypad
    "\x1b[5;10r", "\x1b[?6h",  // scroll region, origin mode
    "\x1b[?5h", "\x1b[?25l",   // reverse video, hidden cursor
    "\x1b(0", "\x0e",          // DEC graphics in G0, shift to G1
    "\x1b[?7l",                // no autowrap; no insert mode (IRM): see below
    "\x1b[2J", "\x1b[99;99H", "\x1b[9999@", "\x1b#8", "\x1b[3g",
    "\x1b[c", "\x1b[6n", "\x1b]11;?\x07", "\x1b[>c", "\x1b[18t",
    // Sixteen parameters, the most that libvterm takes (see above).
    "\x1b[1;2;3;4;5;7;9;21;53;30;40;90;100;38;5;1m",
    "\x1b[?1;3;4;5;6;7;8;9;12;25;40;45;66;67;69;1004h",
});

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(3);  // the terminal is gone: nothing left to do
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class BurstWriter {
 public:
  BurstWriter(unsigned seed, int n) : random_(seed * 1000003u + static_cast<unsigned>(n)) {}

  std::string chunk() {
    const int kind = between(0, 999);
    if (kind < 400) return text_line();
    if (kind < 650) return coloured_text();
    if (kind < 850) return random_bytes();
    if (kind < 998) return std::string(HARD_FRAGMENTS[between(0, HARD_FRAGMENTS.size() - 1)]);
    return flood();
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int between(int low, std::size_t high) { return between(low, static_cast<int>(high)); }

  std::string words(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) (text += WORDS[between(0, WORDS.size() - 1)]) += ' ';
    return text;
  }
  std::string text_line() { return words(between(1, 12)) + "\r\n"; }
  std::string coloured_text() {
    static constexpr std::array<std::string_view, 8> PENS = {
        "\x1b[31m", "\x1b[94;42m", "\x1b[38;5;208m", "\x1b[48;5;17m",
        "\x1b[38;2;10;200;90m", "\x1b[1;4m", "\x1b[7m", "\x1b[2;3;9m"};
    return std::string(PENS[between(0, PENS.size() - 1)]) + words(between(1, 6)) + "\x1b[0m" +
           (between(0, 2) == 0 ? "\r\n" : "");
  }
  std::string random_bytes() {
    std::string bytes(static_cast<std::size_t>(between(16, 512)), '\0');
    for (char& byte : bytes) byte = static_cast<char>(between(0, 255));
    return bytes;
  }
  std::string flood() {
    std::string lines;
    while (lines.size() < 64 * 1024) lines += text_line();
    return lines;
  }

  std::mt19937 random_;
};

void write_burst(unsigned seed, int n, int burst_ms) {
  BurstWriter writer(seed, n);
  const auto end = SteadyClock::now() + std::chrono::milliseconds(burst_ms);
  while (SteadyClock::now() < end) {
    write_all(writer.chunk());
    std::this_thread::sleep_for(1ms);
  }
  write_all(BURST_END);
}

void write_tick_block(int n, long tick) {
  std::string block;
  for (int line = 0; line < 10; ++line)
    block += "\x1b[3" + std::to_string(1 + (tick + line) % 7) + "mfiller " + std::to_string(line) +
             " of burst " + std::to_string(n) + " ........................\x1b[0m\r\n";
  block += "tick " + std::to_string(n) + " " + std::to_string(tick) + "\r\n";
  write_all(block);
}

// Typed lines come without echo, a byte at a time; anything before the
// command word on a line (a terminal's answer to a query) is ignored.
class CommandReader {
 public:
  enum class Command { none, burst, quit };
  Command poll_line(SteadyClock::duration wait, int& n) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    if (::poll(&in, 1, ms) <= 0) return Command::none;
    char bytes[256];
    ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return Command::quit;
    for (ssize_t k = 0; k < got; ++k) {
      if (bytes[k] != '\r' && bytes[k] != '\n') {
        line_ += bytes[k];
        continue;
      }
      Command command = parse(n);
      line_.clear();
      if (command != Command::none) return command;
    }
    return Command::none;
  }

 private:
  Command parse(int& n) const {
    if (line_.ends_with("quit")) return Command::quit;
    const std::size_t at = line_.rfind("go ");
    if (at == std::string::npos) return Command::none;
    const char* first = line_.data() + at + 3;
    const char* last = line_.data() + line_.size();
    auto [end, error] = std::from_chars(first, last, n);
    return error == std::errc() && end == last ? Command::burst : Command::none;
  }
  std::string line_;
};

}  // namespace

std::string burst_command(int n) { return "\rgo " + std::to_string(n) + "\r"; }

std::optional<long> tick_on_row(std::string_view row, int n) {
  const std::string prefix = "tick " + std::to_string(n) + " ";
  if (!row.starts_with(prefix)) return std::nullopt;
  long tick = 0;
  const char* last = row.data() + row.size();
  auto [end, error] = std::from_chars(row.data() + prefix.size(), last, tick);
  if (error != std::errc() || end != last) return std::nullopt;
  return tick;
}

int run_soak_output(unsigned seed, int burst_ms) {
  termios saved{};
  const bool is_terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (is_terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  CommandReader reader;
  int n = -1;
  long tick = 0;
  auto next_tick = SteadyClock::now();
  for (;;) {
    int asked = 0;
    // Before the first burst there is nothing to tick.
    const auto wait = n < 0 ? SteadyClock::duration(1s)
                            : std::max(SteadyClock::duration::zero(), next_tick - SteadyClock::now());
    const CommandReader::Command command = reader.poll_line(wait, asked);
    if (command == CommandReader::Command::quit) break;
    if (command == CommandReader::Command::burst) {
      n = asked;
      write_burst(seed, n, burst_ms);
    }
    if (n >= 0 && SteadyClock::now() >= next_tick) {
      write_tick_block(n, ++tick);
      next_tick = SteadyClock::now() + 10ms;
    }
  }
  if (is_terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}

}  // namespace velmo::bench
