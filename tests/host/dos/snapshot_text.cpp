// Reads a text-page snapshot that SNAP.COM took in DOSBox (80x25 cells of
// character and attribute) and checks that the given lines appear on it, in
// order, each as a whole row with its trailing blanks left off. Prints the
// page as UTF-8 when a line is missing, so that a failure shows what was there.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dos_snapshot_text SNAPSHOT [LINE...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string cells{std::istreambuf_iterator<char>(in), {}};
  if (cells.size() != 4000) {
    std::fprintf(stderr, "%s: %zu bytes, not a text page of 4000\n", argv[1], cells.size());
    return 1;
  }
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += cells[(row * 80 + column) * 2];
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(velmo::cp437_string_to_utf8(text));
  }
  std::size_t next = 0;
  for (int i = 2; i < argc; ++i) {
    while (next < rows.size() && rows[next] != argv[i]) ++next;
    if (next == rows.size()) {
      std::fprintf(stderr, "%s: no row \"%s\" (after the ones before it); the page:\n", argv[1], argv[i]);
      for (const std::string& row : rows) std::fprintf(stderr, "|%s\n", row.c_str());
      return 1;
    }
    ++next;
  }
  return 0;
}
