// The full-screen program both the relay and the tracking benchmarks draw:
// 16 screens of 80x25 cells from the top left, a 256-colour SGR pair every
// 8 cells, so that every byte of a screen is a cell or its colour.
#pragma once

#include <string>

namespace velmo::bench {

inline std::string colour_screens() {
  std::string screens;
  for (int s = 0; s < 16; ++s) {
    screens += "\x1b[H";
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; column += 8)
        screens += "\x1b[38;5;" + std::to_string((row * 7 + column + s) % 256) + ";48;5;" +
                   std::to_string((row + column * 3 + s) % 256) + "m" +
                   std::string(8, static_cast<char>('a' + (row + column + s) % 26));
      if (row < 24) screens += "\r\n";
    }
  }
  return screens;
}

}  // namespace velmo::bench
