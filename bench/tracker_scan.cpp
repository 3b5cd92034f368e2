// velmo_tracker_bench: how fast COMMAND's output goes through the screen
// tracking that every relayed byte passes (CommandScreen::feed on the main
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
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/unix/relay/command_screen.h"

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

double mb_per_s(const std::string& output) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    velmo::CommandScreen screen(25, 80);
    std::size_t fed = 0;
    const Clock::time_point start = Clock::now();
    while (fed < TARGET) {
      for (std::size_t at = 0; at < output.size(); at += READ)
        screen.feed(std::string_view(output).substr(at, READ));
      fed += output.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, static_cast<double>(fed) / 1e6 / seconds);
  }
  return best;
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
  return met ? 0 : 1;
}
