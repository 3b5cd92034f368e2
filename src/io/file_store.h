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

// Why a host call failed, in the kinds the callers tell apart: the error
// box asks about a device's failures and nothing else, and a search that
// found nothing differs from one that could not look. Each host maps its
// own errors (errno, DOS error codes) onto these. As wide as an int: a
// narrower one costs the 16-bit build code at every test of a result.
enum class FileError : int {
  None,
  NotFound,     // no such file, directory or drive; no (further) entry matches
  Denied,       // no access, or a name the host refuses to follow
  NoSpace,      // no room left on the disk, in its directory or in a quota
  TooLarge,     // beyond the largest file the host can hold
  ReadOnly,     // the medium or the file system is write-protected
  NotReady,     // no medium in the drive, or the device is gone
  DeviceFault,  // the device failed the transfer: an input/output error
  Unsupported,  // the host cannot do what was asked
  Other,        // any other failure, the operation's own
};

// What a host call gave: a value (a byte count, a size) and, when it failed,
// why. A call can deliver part of its work and still fail: a write that
// stopped on a full disk reports the bytes it wrote and NoSpace.
struct HostResult {
  FileCount value = 0;
  FileError error = FileError::None;
  bool ok() const { return error == FileError::None; }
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

// Which entries a search lists: ordinary files (on DOS its system files
// too), or those and the hidden ones (DOS's hidden attribute; on Unix a
// name that starts with a dot). Directories and volume labels never.
enum class SearchScope : std::uint8_t { OrdinaryFiles, WithHidden };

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
  // a file is open; NotFound when there is none, Unsupported where the host
  // cannot tell (then nothing is compared).
  virtual HostResult identify(const char* name, FileIdentity& identity);

  // The entries that match a pattern in DOS form (a directory part, then a
  // name with the wildcards ? and *), one at a time; NotFound when no
  // (further) entry matches.
  virtual HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) = 0;
  virtual HostResult find_next(FoundFile& found) = 0;
};

}  // namespace velmo
