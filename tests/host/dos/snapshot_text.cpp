// The host side of the DOSBox tests.
//
//   dos_snapshot_text SNAPSHOTS INDEX LINE...
// checks that snapshot INDEX of a file of text-page snapshots (80x25 cells of
// character and attribute, 4,000 bytes each, as SNAP.COM and DUMP.COM write
// them) shows the lines as consecutive rows, trailing blanks left off; on a
// mismatch it prints the page as UTF-8, so that a failure shows what was there.
//
//   dos_snapshot_text SNAPSHOTS INDEX
// prints the page's rows.
//
//   dos_snapshot_text --first-list YEAR MONTH DAY
// writes the list file that SAVE writes for the list of the first pop-up on
// that day, as the terminal build's core makes it.
//
//   dos_snapshot_text --same SNAPSHOTS EXPECTED INDEX...
// checks that each page INDEX of SNAPSHOTS is that of EXPECTED cell for cell,
// characters and attributes; on a mismatch it prints both pages.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "editor/list_bytes.h"
#include "editor/task_table.h"

namespace {

constexpr std::size_t PAGE_BYTES = 4000;

int write_first_list(int year, int month, int day) {
  auto e = std::make_unique<velmo::EditorState>();
  e->current_year = year;
  e->current_month = month;
  e->current_day = day;
  velmo::set_up_first_use(*e);
  auto bytes = std::make_unique<velmo::ListBytes>();
  velmo::list_file_bytes(*e, *bytes);
  std::fwrite(bytes->bytes.data(), 1, static_cast<std::size_t>(bytes->size), stdout);
  return 0;
}

std::vector<std::string> page_rows(const std::string& cells) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += cells[(row * 80 + column) * 2];
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(velmo::cp437_string_to_utf8(text));
  }
  return rows;
}

std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Page index of a file of pages, or an empty text when there is none.
std::string page_of(const std::string& all, std::size_t index) {
  if (all.size() % PAGE_BYTES != 0 || (index + 1) * PAGE_BYTES > all.size()) return {};
  return all.substr(index * PAGE_BYTES, PAGE_BYTES);
}

void print_page(const char* title, const std::string& cells) {
  std::fprintf(stderr, "%s:\n", title);
  for (const std::string& row : page_rows(cells)) std::fprintf(stderr, "|%s\n", row.c_str());
}

int compare_pages(const char* actual_path, const char* expected_path, char** indices, int count) {
  const std::string actual = read_all(actual_path), expected = read_all(expected_path);
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t index = std::strtoul(indices[i], nullptr, 10);
    const std::string a = page_of(actual, index), e = page_of(expected, index);
    if (!a.empty() && a == e) continue;
    ++failures;
    std::fprintf(stderr, "page %zu: not the page the core shows (%zu and %zu bytes of pages)\n", index,
                 actual.size(), expected.size());
    if (a.empty() || e.empty()) continue;
    for (std::size_t cell = 0; cell < PAGE_BYTES / 2; ++cell)
      if (a.compare(2 * cell, 2, e, 2 * cell, 2) != 0) {
        std::fprintf(stderr, "first difference at row %zu, column %zu: %02x/%02x, the core %02x/%02x\n",
                     cell / 80, cell % 80, a[2 * cell] & 0xFF, a[2 * cell + 1] & 0xFF, e[2 * cell] & 0xFF,
                     e[2 * cell + 1] & 0xFF);
        break;
      }
    print_page("VELMO.COM", a);
    print_page("the core", e);
  }
  return failures == 0 ? 0 : 1;
}

bool block_at(const std::vector<std::string>& rows, std::size_t first, char** lines, int count) {
  if (first + count > rows.size()) return false;
  for (int i = 0; i < count; ++i)
    if (rows[first + i] != lines[i]) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--first-list")
    return write_first_list(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc >= 5 && std::string(argv[1]) == "--same") return compare_pages(argv[2], argv[3], argv + 4, argc - 4);
  if (argc < 3) {
    std::fprintf(stderr, "usage: dos_snapshot_text SNAPSHOTS INDEX [LINE...]\n"
                         "       dos_snapshot_text --first-list YEAR MONTH DAY\n"
                         "       dos_snapshot_text --same SNAPSHOTS EXPECTED INDEX...\n");
    return 2;
  }
  const std::string all = read_all(argv[1]);
  const std::size_t index = std::strtoul(argv[2], nullptr, 10);
  const std::string cells = page_of(all, index);
  if (cells.empty()) {
    std::fprintf(stderr, "%s: %zu bytes, no text page %zu in it\n", argv[1], all.size(), index);
    return 1;
  }
  const std::vector<std::string> rows = page_rows(cells);
  if (argc == 3) {
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    return 0;
  }
  for (std::size_t first = 0; first < rows.size(); ++first)
    if (block_at(rows, first, argv + 3, argc - 3)) return 0;
  std::fprintf(stderr, "%s, page %zu: no rows \"%s\"... as given; the page:\n", argv[1], index, argv[3]);
  for (const std::string& row : rows) std::fprintf(stderr, "|%s\n", row.c_str());
  return 1;
}
