/*
 * Runs one step of a directory search and hands the entry back in the byte layout of a DOS find
 * record. The store supplies the entry, a failed step goes through the error box, and only a
 * successful one is packed into the record, so on failure the caller's record stays untouched. The
 * search position lives in the store, so a first step must come before any next step.
 */
#include "io/find_file.h"

#include <algorithm>
#include <cstring>

#include "io/device_errors.h"
#include "io/dos_path.h"
#include "io/file_store.h"

namespace velmo {

namespace {

constexpr int MAX_EXTENSION = 3;

// The record's attribute byte, as DOS's own search leaves it.
constexpr std::uint8_t ATTRIBUTE_READ_ONLY = 0x01, ATTRIBUTE_ARCHIVE = 0x20;

std::uint8_t attribute_of(const FoundFile& found) {
  return static_cast<std::uint8_t>(ATTRIBUTE_ARCHIVE | (found.read_only ? ATTRIBUTE_READ_ONLY : 0));
}

// Clearing first leaves the search's own bytes and the time and date words zero. The 13 bytes
// copied at NAME end exactly at the record's 43.
void fill_record(const FoundFile& found, FindRecord& record) {
  record.bytes.fill(0);
  record.bytes[FindRecord::ATTRIBUTE] = attribute_of(found);
  // A size beyond 32 bits is held at the maximum instead of wrapping to a small number.
  const auto size = static_cast<std::uint32_t>(std::min<FileOffset>(found.size, UINT32_MAX));
  // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12 00 00, and size()
  // reads it back from the top byte down.
  for (int k = 0; k < 4; ++k) record.bytes[FindRecord::SIZE + k] = static_cast<std::uint8_t>(size >> (8 * k));
  char shown[FindRecord::NAME_LENGTH + 1];
  fit_dos_name(found.name, shown);
  std::memcpy(record.bytes.data() + FindRecord::NAME, shown, sizeof shown);
}

}  // namespace

std::uint32_t FindRecord::size() const {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | bytes[SIZE + k];
  return value;
}

void fit_dos_name(std::string_view name, char (&shown)[FindRecord::NAME_LENGTH + 1]) {
  constexpr std::size_t width = FindRecord::NAME_LENGTH;
  std::string_view start = name, extension;
  if (name.size() > width) {
    const std::size_t dot = name.rfind('.');
    // A dot in first place starts no extension, and a tail of more than three characters is cut
    // like the rest of the name.
    if (dot != std::string_view::npos && dot > 0 && name.size() - dot - 1 <= MAX_EXTENSION)
      extension = name.substr(dot);
    // One place is kept for '~': "LONGFILENAME.2DO" has a 4-character extension with its dot, so
    // 12 - 4 - 1 = 7 characters of the start remain.
    start = name.substr(0, width - extension.size() - 1);
  }
  std::size_t k = start.copy(shown, start.size());
  if (name.size() > width) shown[k++] = '~';
  k += extension.copy(shown + k, extension.size());
  shown[k] = '\0';
}

int find_file(FileStore* files, DeviceErrorPrompt& errors, int next, const char* pattern,
              FindRecord& record, SearchScope scope) {
  if (files == nullptr) return FIND_NO_MORE_FILES;
  FoundFile found;
  HostResult result;
  {
    ErrorHandlerScope search(errors);
    do {
      // NotFound is no device error, so the normal end of a search leaves the loop without a
      // prompt.
      result = next == 0 ? files->find_first(pattern, scope, found) : files->find_next(found);
    } while (!result.ok() && retry_after_failure(errors, title_drive(pattern), result.error, false));
  }
  if (!result.ok()) return result.error == FileError::NotFound ? FIND_NO_MORE_FILES : FIND_SEARCH_FAILED;
  fill_record(found, record);
  return 0;
}

}  // namespace velmo
