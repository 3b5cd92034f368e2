#include "host/unix/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/unix/unique_fd.h"

namespace velmo {

namespace {

// ---------------------------------------------------------------------------------------
// Finding the entry

constexpr std::string_view SYSTEM_DIRECTORIES[] = {"/etc/terminfo", "/lib/terminfo",
                                                    "/usr/share/terminfo"};
constexpr std::string_view DEFAULT_DIRECTORY = "/usr/share/terminfo";

// The name becomes part of a path: it must not climb out of the directory searched.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name.find('/') == std::string_view::npos &&
         name != "." && name != "..";
}

std::vector<std::string> search_directories() {
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO"); own && *own) directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home && *home)
    directories.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = list;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      directories.emplace_back(entry.empty() ? DEFAULT_DIRECTORY : entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (std::string_view system : SYSTEM_DIRECTORIES) directories.emplace_back(system);
  return directories;
}

std::vector<std::string> candidate_paths(std::string_view name) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  std::vector<std::string> paths;
  for (const std::string& directory : search_directories()) {
    std::string leaf = "/";
    leaf += name;
    paths.push_back(directory + "/" + name[0] + leaf);
    paths.push_back(directory + "/" + hex + leaf);
  }
  return paths;
}

// Compiled entries are small; anything far larger is not one.
constexpr off_t LARGEST_ENTRY = 1 << 20;

bool is_regular(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// All of a regular file of at most LARGEST_ENTRY bytes. Plain descriptors, not
// streams: the streams would bring the locale machinery into the resident.
std::optional<std::string> read_whole(const std::string& path) {
  // Not blocking, should the path have become a FIFO since it was looked at.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > LARGEST_ENTRY)
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// The contents of the first regular file on the search path; nothing when there is none
// or it cannot be read.
std::optional<std::string> read_entry(std::string_view name) {
  for (const std::string& path : candidate_paths(name))
    if (is_regular(path)) return read_whole(path);
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// The compiled format: a header of six little-endian 16-bit numbers (magic, sizes of the
// names, booleans, numbers, string offsets and string table), then those sections; numbers
// are 16 bits wide in the legacy format and 32 bits in the extended one.

constexpr int LEGACY_MAGIC = 0432, EXTENDED_NUMBERS_MAGIC = 01036;
constexpr std::size_t HEADER_SIZE = 12;

int read_short(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::load(const char* term) {
  if (term == nullptr || !is_plain_name(term)) return std::nullopt;
  std::optional<std::string> bytes = read_entry(term);
  if (!bytes) return std::nullopt;
  TerminfoEntry entry(std::move(*bytes));
  if (!entry.locate_strings()) return std::nullopt;
  return entry;
}

bool TerminfoEntry::locate_strings() {
  const std::string_view entry = bytes_;
  if (entry.size() < HEADER_SIZE) return false;
  const int magic = read_short(entry, 0);
  if (magic != LEGACY_MAGIC && magic != EXTENDED_NUMBERS_MAGIC) return false;
  const int names = read_short(entry, 2), booleans = read_short(entry, 4);
  const int numbers = read_short(entry, 6), strings = read_short(entry, 8);
  const int table = read_short(entry, 10);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return false;

  const std::size_t number_width = magic == LEGACY_MAGIC ? 2 : 4;
  std::size_t at = HEADER_SIZE + static_cast<std::size_t>(names + booleans);
  at += at % 2;  // numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * number_width;
  const std::size_t offsets_size = static_cast<std::size_t>(strings) * 2;
  if (at + offsets_size + static_cast<std::size_t>(table) > entry.size()) return false;
  offsets_at_ = at;
  offsets_size_ = offsets_size;
  table_at_ = at + offsets_size;
  table_size_ = static_cast<std::size_t>(table);
  number_width_ = number_width;
  return true;
}

// The extended section follows the string table (from an even byte): five
// counts (booleans, numbers, strings, offsets in all, table bytes), the values,
// the strings' offsets, the names' offsets, then the table: the strings'
// texts first, the names after them.
std::optional<std::string_view> TerminfoEntry::extended_string(std::string_view name) const {
  const std::string_view entry = bytes_;
  std::size_t at = table_at_ + table_size_;
  at += at % 2;
  if (at + 10 > entry.size()) return std::nullopt;
  const int booleans = read_short(entry, at), numbers = read_short(entry, at + 2);
  const int strings = read_short(entry, at + 4), limit = read_short(entry, at + 8);
  if (booleans < 0 || numbers < 0 || strings < 0 || limit < 0) return std::nullopt;
  at += 10 + static_cast<std::size_t>(booleans);
  at += at % 2;
  at += static_cast<std::size_t>(numbers) * number_width_;
  const std::size_t values_at = at;
  const std::size_t names_at = values_at + static_cast<std::size_t>(strings) * 2;
  const std::size_t table_at = names_at + static_cast<std::size_t>(booleans + numbers + strings) * 2;
  if (table_at + static_cast<std::size_t>(limit) > entry.size()) return std::nullopt;
  const std::string_view table = entry.substr(table_at, static_cast<std::size_t>(limit));
  auto text_at = [&](int offset, std::size_t base) -> std::optional<std::string_view> {
    if (offset < 0 || base + static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
    const std::string_view rest = table.substr(base + static_cast<std::size_t>(offset));
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return rest.substr(0, end);
  };
  std::size_t names_base = 0;  // just past the last string's text
  for (int k = 0; k < strings; ++k) {
    const int offset = read_short(entry, values_at + static_cast<std::size_t>(k) * 2);
    if (const auto text = text_at(offset, 0))
      names_base = std::max(names_base, static_cast<std::size_t>(offset) + text->size() + 1);
  }
  for (int k = 0; k < strings; ++k) {
    const std::size_t slot = names_at + static_cast<std::size_t>(booleans + numbers + k) * 2;
    if (text_at(read_short(entry, slot), names_base) != name) continue;
    const auto value = text_at(read_short(entry, values_at + static_cast<std::size_t>(k) * 2), 0);
    if (!value || value->empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<std::string_view> TerminfoEntry::string_capability(int index) const {
  const std::string_view offsets = std::string_view(bytes_).substr(offsets_at_, offsets_size_);
  const std::string_view table = std::string_view(bytes_).substr(table_at_, table_size_);
  const std::size_t at = static_cast<std::size_t>(index) * 2;
  if (index < 0 || at + 2 > offsets.size()) return std::nullopt;
  const int offset = read_short(offsets, at);
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
  const std::string_view rest = table.substr(static_cast<std::size_t>(offset));
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  return rest.substr(0, end);
}

}  // namespace velmo
