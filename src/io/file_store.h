// The host's side of the data files: the calls that list file access and the
// directory search make, one host call each, so that a failed one can be put
// to the user and repeated as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/resident_memory.h"

namespace velmo {

// A position or a length in a file. DOS counts them in 32 bits, and 64-bit
// arithmetic is long code in a 16-bit build; the terminal host's files may
// be larger.
using FileOffset = std::conditional_t<small_resident, std::uint32_t, std::uint64_t>;
using FileCount = std::make_signed_t<FileOffset>;

// What a host call gave: a value (a byte count, a size) and, when it failed,
// its errno value. A call can deliver part of its work and still fail: a write
// that stopped on a full disk reports the bytes it wrote and ENOSPC.
struct HostResult {
  FileCount value = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

enum class OpenMode {
  Existing,  // an existing file, for reading and writing, at its start
  Create,    // created, or an existing one emptied
  // Created for appending; one that another process made meanwhile is
  // opened as it stands, never emptied. Where one program runs at a time
  // (DOS) it is Create.
  CreateForAppend,
  // A new file that takes the place of the one named only when it is
  // committed; until then the old file stays as it was.
  Replace,
};

// A found name held in place, without the heap: DOS's names have at most
// 12 characters, and a small resident has no heap to spare.
class ShortName {
 public:
  static constexpr std::size_t CAPACITY = 12;
  void assign(const char* text, std::size_t length);
  operator std::string_view() const { return {text_, length_}; }
  const char* begin() const { return text_; }
  const char* end() const { return text_ + length_; }
  friend bool operator<(const ShortName& a, const ShortName& b) {
    return std::string_view(a) < std::string_view(b);
  }

 private:
  char text_[CAPACITY] = {};
  std::uint8_t length_ = 0;
};
using FoundName = std::conditional_t<small_resident, ShortName, std::string>;

// A directory entry that a search found.
struct FoundFile {
  FoundName name;  // as the host spells it
  FileOffset size = 0;
  bool read_only = false;

  // Out of line: the DOS build keeps one copy of the string's assignment
  // for every host that fills an entry in.
  void set_name(const char* text, std::size_t length);
};

// What a file was when a list last read or wrote it: which file it is, and
// what it held, as the host tells (the hash is the host's own, compared only
// with another of the same host). Plain data, kept with the resident copy.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::uint64_t hash = 0;     // of all its bytes
  bool operator==(const FileIdentity&) const = default;
};

// Attribute bits of a search, as DOS gives them.
inline constexpr int ATTRIBUTE_READ_ONLY = 0x01;
inline constexpr int ATTRIBUTE_HIDDEN = 0x02;
inline constexpr int ATTRIBUTE_SYSTEM = 0x04;
inline constexpr int ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr int ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr int ORDINARY_FILES = 0x25;  // no hidden files, directories or labels

// Names come in DOS form: '\' or '/' between directories, an optional drive
// letter. A store holds at most one open file at a time; the callers see to that.
class FileStore {
 public:
  virtual ~FileStore() = default;

  virtual HostResult open(const char* name, OpenMode mode) = 0;
  // value: the bytes read, 0 at the end of the file.
  virtual HostResult read(char* destination, std::size_t count) = 0;
  // To an absolute position, also beyond the end.
  virtual HostResult seek(FileOffset position) = 0;
  // value: the bytes written, all of them unless error is set.
  virtual HostResult write(const char* source, std::size_t count) = 0;
  virtual HostResult truncate(FileOffset length) = 0;
  // The bytes whole at the end the file has now, or none of them: a failed
  // append takes back what it wrote, and only that. A host where other
  // processes append to the same file keeps them out meanwhile.
  virtual HostResult append(const char* source, std::size_t count);
  // value: the length of the open file, as it is now.
  virtual HostResult size() = 0;
  // Everything written reaches the device.
  virtual HostResult sync() = 0;
  // Closes the file. A replacement then still waits for commit.
  virtual HostResult close() = 0;
  // A closed replacement takes the place of the file it replaces; for any
  // other file nothing is left to do.
  virtual HostResult commit() = 0;
  // Gives the open file up, also half written: it is closed and a replacement
  // not yet committed disappears, the old file staying as it was.
  virtual void abandon() = 0;

  // What the file named is now, found as open would find it, whether or not
  // a file is open; error ENOENT when there is none, ENOSYS where the host
  // cannot tell (then nothing is compared).
  virtual HostResult identify(const char* name, FileIdentity& identity);

  // The entries that match a pattern in DOS form (a directory part, then a
  // name with the wildcards ? and *), one at a time; error ENOENT when no
  // (further) entry matches.
  virtual HostResult find_first(const char* pattern, int attribute_mask, FoundFile& found) = 0;
  virtual HostResult find_next(FoundFile& found) = 0;
};

}  // namespace velmo
