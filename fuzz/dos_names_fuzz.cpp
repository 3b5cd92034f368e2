// DOS names and patterns as a user may type them: a pattern, a name and a
// current directory (the input split at zero bytes) through the matching, the
// splitting and the host path. Besides never crashing: a name matches itself
// and "*.*", "*" matches just the names without an extension, letter case
// never matters, a pattern splits into its two parts without losing a byte,
// a host path holds no '\' and ends in the name as given, and the bounded
// copies never write past their buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/dos_path.h"
#include "io/dos_pattern.h"

namespace {

using namespace velmo;

void require(bool condition) {
  if (!condition) std::abort();
}

char upper_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upper_letter);
  return out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string with_slashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 1 < name.size();
}

void check_matching(std::string_view pattern, std::string_view name) {
  require(dos_name_matches(name, name));
  require(dos_name_matches("*.*", name));
  require(dos_name_matches("*", name) == !has_extension(name));
  const bool matches = dos_name_matches(pattern, name);
  require(dos_name_matches(upper(pattern), name) == matches);
  require(dos_name_matches(pattern, upper(name)) == matches);
  require(same_name_ignoring_case(name, upper(name)));
  require(same_name_ignoring_case(pattern, name) == (upper(pattern) == upper(name)));
}

void check_split(std::string_view pattern) {
  const PatternParts parts = split_pattern(pattern);
  require(parts.directory.data() == pattern.data());
  require(parts.directory.size() + parts.name.size() == pattern.size());
  require(parts.name.data() == pattern.data() + parts.directory.size());
  require(std::none_of(parts.name.begin(), parts.name.end(), is_separator));
  // The name shown begins after the last separator, a drive staying with it.
  const auto shown = static_cast<std::size_t>(base_name_offset(pattern));
  require(shown <= parts.directory.size());
  require(shown == 0 || is_separator(pattern[shown - 1]));
  require(std::none_of(pattern.begin() + static_cast<std::ptrdiff_t>(shown), pattern.end(), is_separator));
  if (dos_drive_letter(pattern) != 0) require(parts.directory.size() >= 2);
}

// Drives with an even letter code are mapped; the others are not.
std::string drive_directory(char letter) {
  return letter % 2 == 0 ? std::string("/drive/") + letter : std::string();
}

void check_host_path(std::string_view name, const std::string& current_directory) {
  std::string path = "stale";
  const bool mapped = host_path_of(name, drive_directory, current_directory, path);
  const char letter = dos_drive_letter(name);
  require(mapped == (letter == 0 || !drive_directory(letter).empty()));
  if (!mapped) return;
  const std::string_view rest = letter != 0 ? name.substr(2) : name;
  std::string prefix;
  if (letter != 0)
    prefix = drive_directory(letter) + "/";
  else if (!name.empty() && !is_separator(name.front()) && !current_directory.empty())
    prefix = current_directory + "/";
  require(path == prefix + with_slashes(rest));
}

// The bounded copies, into a buffer exactly as large as they are told.
void check_bounded(std::string_view first, std::string_view second, std::size_t size) {
  if (size == 0) return;
  const std::string head(first), text(second);
  std::vector<char> buffer(size);
  const bool copied = copy_within(buffer.data(), static_cast<int>(size), head.c_str());
  require(copied == (head.size() < size));
  if (!copied) return;
  require(std::string_view(buffer.data()) == head);
  const bool appended = append_within(buffer.data(), static_cast<int>(size), text.c_str());
  require(appended == (head.size() + text.size() < size));
  require(std::string_view(buffer.data()) == (appended ? head + text : head));
  require(lacks_full_stop(buffer.data()) == (std::string_view(buffer.data()).find('.') == std::string_view::npos));
}

void check_search(std::string_view pattern, std::string_view name) {
  DirectorySearch search;
  search.start({FoundFile{std::string(name)}, FoundFile{std::string(pattern)}, FoundFile{upper(name)}});
  std::vector<std::string> order;
  FoundFile found;
  while (search.next(found)) order.push_back(found.name);
  require(order.size() == 3);
  for (std::size_t k = 1; k < order.size(); ++k)
    require(!std::lexicographical_compare(order[k].begin(), order[k].end(), order[k - 1].begin(),
                                          order[k - 1].end(), [](char a, char b) {
                                            return upper_letter(a) < upper_letter(b);
                                          }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  std::string_view rest = input;
  for (std::string_view& part : parts) {
    const std::size_t zero = rest.find('\0');
    part = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
  }
  const std::string_view pattern = parts[0], name = parts[1];
  const std::string current_directory(parts[2]);

  check_matching(pattern, name);
  check_split(pattern);
  check_split(name);
  check_host_path(name, current_directory);
  check_host_path(pattern, current_directory);
  check_bounded(pattern, name, size % 64);
  check_search(pattern, name);
  if (dos_drive_letter(name) != 0) require(title_drive(name) == dos_drive_letter(name));
  else require(title_drive(name) == 'C');
  return 0;
}
