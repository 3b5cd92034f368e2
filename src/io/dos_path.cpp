/*
 * Takes DOS file names apart and turns them into host paths, with bounded copy and append for
 * fixed character buffers. host_path_of relies on dos_drive_letter to spot a drive and on the
 * caller's lookup to find its directory.
 */
#include "io/dos_path.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace velmo {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

char dos_drive_letter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  // The cast keeps a negative char out of isalpha, where it would be undefined; the 0x7F limit
  // shuts out letters that a locale adds.
  const auto letter = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(letter) || letter > 0x7F) return 0;
  return static_cast<char>(std::toupper(letter));
}

char title_drive(std::string_view name) {
  const char letter = dos_drive_letter(name);
  return letter != 0 ? letter : 'C';
}

int base_name_offset(std::string_view name) {
  int offset = 0;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (is_separator(name[k])) offset = static_cast<int>(k) + 1;
  return offset;
}

bool lacks_full_stop(const char* path) { return std::strchr(path, '.') == nullptr; }

bool append_within(char* buffer, int size, const char* text) {
  const std::size_t used = std::strlen(buffer);
  const std::size_t extra = std::strlen(text);
  // The 1 is for the terminator: "LIST" plus ".2DO" needs 9 bytes, so a buffer of 8 refuses it.
  if (used + extra + 1 > static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer + used, text, extra + 1);
  return true;
}

bool copy_within(char* buffer, int size, const char* text) {
  const std::size_t length = std::strlen(text);
  if (length + 1 > static_cast<std::size_t>(size)) return false;
  // memmove lets text overlap the buffer, such as a later part of the same string.
  std::memmove(buffer, text, length + 1);
  return true;
}

std::string drive_from_environment(char letter) {
  const std::string variable = std::string("VELMO_DRIVE_") + letter;
  const char* value = std::getenv(variable.c_str());
  return value != nullptr ? value : "";
}

bool host_path_of(std::string_view name, const DriveLookup& drives,
                  const std::string& current_directory, std::string& path) {
  path.clear();
  if (const char letter = dos_drive_letter(name); letter != 0) {
    // An empty lookup function counts as no drive mapped. With A mapped to /mnt/a, "a:WORK.2DO"
    // becomes "/mnt/a/WORK.2DO".
    path = drives ? drives(letter) : std::string();
    if (path.empty()) return false;
    path += '/';
    name.remove_prefix(2);
  } else if (!name.empty() && !is_separator(name.front()) && !current_directory.empty()) {
    path = current_directory;
    path += '/';
  }
  for (char c : name) path += is_separator(c) ? '/' : c;
  return true;
}

}  // namespace velmo
