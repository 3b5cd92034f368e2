// velmo_tracker_bench: how fast COMMAND's output goes through the screen
// tracking that every relayed byte passes (ProgramScreen::feed on the main
// screen: the OutputTracker and the bounded tail kept for a full-screen
// program). Three kinds of output:
//
//   text      72-character lines, every fifth with three colour runs (as the
//             relay benchmark's file)
//   colours   a colour change every few characters (ls --color, a compiler)
//   strings   an image in DCS strings of 64 KiB (sixel) and OSC titles
//
// Each is fed in 64 KiB reads, in memory, best of five rounds; the goal is
// that tracking stays well ahead of the relay itself (which carries some
// 100 MB/s to a terminal that only counts bytes): 200 MB/s.
//
// Then the emulated screens, where every byte also goes through libvterm's
// input: the text lines on a main screen that is emulated (a terminal without
// an alternate screen, where a flood loses what scrolls off before libvterm),
// and on the alternate screen full screens
// of 256-colour cells (as the relay benchmark's second file) through
// ProgramScreen::feed, next to libvterm alone on the same bytes, in the same
// reads. No goal: velmo's filters cost their share, and what a later repaint
// in the same read overwrites never reaches libvterm.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vterm.h>

#include "host/unix/relay/program_screen.h"

#include "colour_screens.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t TARGET = 256u * 1000 * 1000;
constexpr std::size_t READ = 64 * 1024;
constexpr double GOAL_MB_PER_S = 200;

std::string text_output() {
  std::string out;
  std::uint32_t seed = 12345;
  for (int line = 1; out.size() < TARGET / 16; ++line) {
    std::string text;
    for (int k = 0; k < 72; ++k) {
      seed = seed * 1664525u + 1013904223u;
      text += static_cast<char>('a' + (seed >> 24) % 26);
    }
    if (line % 5 == 0) {
      text.insert(60, "\x1b[0m");
      text.insert(40, "\x1b[1;33;44m");
      text.insert(10, "\x1b[31m");
    }
    out += text + "\n";
  }
  return out;
}

std::string colour_output() {
  std::string out;
  for (int k = 0; out.size() < TARGET / 16; ++k)
    out += "\x1b[" + std::to_string(31 + k % 7) + "mword\x1b[0m ";
  return out;
}

std::string string_output() {
  std::string out;
  while (out.size() < TARGET / 16) {
    out += "\x1bPq#0;2;0;0;0";
    for (int k = 0; k < 64 * 1024; ++k) out += static_cast<char>('?' + k % 63);
    out += "\x1b\\\x1b]0;a title for the window\x07text\r\n";
  }
  return out;
}

// The relay benchmark's full screens, repeated to the target size.
std::string screen_output() {
  const std::string screens = velmo::bench::colour_screens();
  std::string out;
  while (out.size() < TARGET / 16) out += screens;
  return out;
}

// Best of five rounds of `feed` over `target` bytes of the output in reads.
template <typename Feed>
double best_rate(const std::string& output, std::size_t target, Feed feed) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    std::size_t fed = 0;
    const Clock::time_point start = Clock::now();
    while (fed < target) {
      for (std::size_t at = 0; at < output.size(); at += READ)
        feed(std::string_view(output).substr(at, READ));
      fed += output.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, static_cast<double>(fed) / 1e6 / seconds);
  }
  return best;
}

double mb_per_s(const std::string& output) {
  velmo::ProgramScreen screen(25, 80);
  return best_rate(output, TARGET, [&](std::string_view read) { screen.feed(read); });
}

constexpr char ALTERNATE_SCREEN[] = "\x1b[?1049h";

double alternate_mb_per_s(const std::string& output) {
  velmo::ProgramScreen screen(25, 80);
  screen.settle_terminal(true, {});
  screen.feed(ALTERNATE_SCREEN);
  return best_rate(output, TARGET / 8, [&](std::string_view read) { screen.feed(read); });
}

// As a pseudo-terminal hands them on: each line ending in CR LF.
double emulated_main_mb_per_s(std::string_view lines) {
  std::string output;
  for (char c : lines) {
    if (c == '\n') output += '\r';
    output += c;
  }
  velmo::ProgramScreen screen(25, 80);
  screen.settle_terminal(false, {});
  return best_rate(output, TARGET / 8, [&](std::string_view read) { screen.feed(read); });
}

double libvterm_mb_per_s(const std::string& output) {
  VTerm* vterm = vterm_new(25, 80);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vterm, ALTERNATE_SCREEN, sizeof ALTERNATE_SCREEN - 1);
  const double rate = best_rate(output, TARGET / 8, [&](std::string_view read) {
    vterm_input_write(vterm, read.data(), read.size());
  });
  vterm_free(vterm);
  return rate;
}

}  // namespace

int main() {
  struct Kind {
    const char* name;
    std::string output;
  };
  const Kind kinds[] = {
      {"text", text_output()}, {"colours", colour_output()}, {"strings", string_output()}};
  std::printf("== COMMAND's output through the screen tracking (64 KiB reads, best of 5)\n");
  bool met = true;
  for (const Kind& kind : kinds) {
    const double rate = mb_per_s(kind.output);
    met = met && rate >= GOAL_MB_PER_S;
    std::printf("   %-8s %8.0f MB/s\n", kind.name, rate);
  }
  std::printf("   goal >= %.0f MB/s each: %s\n", GOAL_MB_PER_S, met ? "met" : "missed");
  std::printf("== text lines on an emulated main screen (64 KiB reads, best of 5)\n");
  std::printf("   velmo    %8.0f MB/s\n", emulated_main_mb_per_s(kinds[0].output));
  const std::string screens = screen_output();
  const double velmo = alternate_mb_per_s(screens), alone = libvterm_mb_per_s(screens);
  std::printf("== colour full screens on the alternate screen, emulated (64 KiB reads, best of 5)\n");
  std::printf("   velmo    %8.0f MB/s   libvterm alone %.0f MB/s (velmo/libvterm %.2f)\n", velmo,
              alone, velmo / alone);
  return met ? 0 : 1;
}
