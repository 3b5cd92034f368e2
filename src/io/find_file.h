// The directory search of DIR and of MARK's test whether a done file exists.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmo {

class DeviceErrorPrompt;
class FileStore;
enum class SearchScope : std::uint8_t;

// An entry found, in the DOS find-first layout: 21 bytes of the search's own,
// the attribute byte, time and date words, the size as a 32-bit number (low
// word first) and the name of at most 12 characters with its terminator.
struct FindRecord {
  static constexpr int ATTRIBUTE = 21, SIZE = 26, NAME = 30, NAME_LENGTH = 12;
  std::array<std::uint8_t, 43> bytes{};

  std::uint32_t size() const;
  const char* name() const { return reinterpret_cast<const char*>(bytes.data() + NAME); }
};

inline constexpr int FIND_NO_MORE_FILES = 0x12;
// The search itself failed (a directory that cannot be read, or Abort in the
// error box): whether a matching file is there is not known.
inline constexpr int FIND_SEARCH_FAILED = 0x05;

// next 0: the first entry matching the pattern, of those the scope lists;
// otherwise the next entry of that search. 0 when an entry was found
// and left in the record, FIND_NO_MORE_FILES when none (is left),
// FIND_SEARCH_FAILED when the search could not tell. Without a store nothing is
// found.
int find_file(FileStore* files, DeviceErrorPrompt& errors, int next, const char* pattern,
              FindRecord& record, SearchScope scope);

// A host name as it fits a DOS name's 12 characters: a longer one keeps its
// start and an extension of up to three characters, with '~' where it was cut
// ("LONGFILENAME.2DO" -> "LONGFIL~.2DO").
void fit_dos_name(std::string_view name, char (&shown)[FindRecord::NAME_LENGTH + 1]);

}  // namespace velmo
