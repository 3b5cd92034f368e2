#include "host/dos/dos_file_store.h"

#include <cstring>

#include "host/dos/dos_calls.h"
#include "host/dos/dos_errors.h"

namespace velmo {

namespace {

constexpr char TEMPORARY_NAME[] = "VELMO$$$.TMP";

// Attribute bits of a directory entry, and those a search asks for: the
// read-only, system and archive files as well as the plain ones.
constexpr std::uint8_t READ_ONLY = 0x01, HIDDEN = 0x02;
constexpr std::uint16_t ORDINARY_FILES = 0x25;

HostResult call(Registers& r) {
  velmo_critical_code = 0xFFFF;
  dos(r);
  if (r.carry) return {0, dos_file_error(r.ax)};
  if (const FileError critical = take_critical_error(); critical != FileError::None) return {0, critical};
  return {r.ax, FileError::None};
}

// DOS takes both separators in a path, but its own is the backslash.
void copy_name(char* destination, const char* source, std::size_t room) {
  std::size_t i = 0;
  for (; source[i] != 0 && i + 1 < room; ++i) destination[i] = source[i] == '/' ? '\\' : source[i];
  destination[i] = 0;
}

void name_beside(char* destination, const char* name, const char* own) {
  std::size_t base = 0;
  // Slashes are backslashes by now, so only these two characters can end the directory part:
  // C:\TXT\A.TXT gives base 7 and C:\TXT\VELMO$$$.TMP.
  for (std::size_t i = 0; name[i] != 0; ++i)
    if (name[i] == '\\' || name[i] == ':') base = i + 1;
  std::memcpy(destination, name, base);
  std::memcpy(destination + base, own, std::strlen(own) + 1);
}

HostResult named_call(std::uint16_t function, const char* name, std::uint16_t cx) {
  Registers r;
  r.ax = function;
  r.cx = cx;
  r.dx = near_offset(name);
  return call(r);
}

HostResult seek_from(int handle, std::uint8_t origin, std::uint32_t position) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4200 | origin);
  r.bx = static_cast<std::uint16_t>(handle);
  // The position goes out in CX:DX and comes back in DX:AX: 12345h is sent as 1 and 2345h.
  r.cx = static_cast<std::uint16_t>(position >> 16);
  r.dx = static_cast<std::uint16_t>(position);
  HostResult result = call(r);
  if (result.ok()) result.value = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
  return result;
}

}  // namespace

HostResult DosFileStore::open(const char* name, OpenMode mode) {
  copy_name(name_, name, sizeof name_);
  replacing_ = mode == OpenMode::Replace;
  HostResult result;
  if (mode == OpenMode::Existing) {
    result = named_call(0x3D02, name_, 0);
  } else if (replacing_) {
    name_beside(temporary_, name_, TEMPORARY_NAME);
    result = named_call(0x3C00, temporary_, 0);
  } else {
    result = named_call(0x3C00, name_, 0);
  }
  if (result.ok()) handle_ = static_cast<int>(result.value);
  return result;
}

HostResult DosFileStore::read(char* destination, std::size_t count) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = static_cast<std::uint16_t>(handle_);
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = near_offset(destination);
  return call(r);
}

HostResult DosFileStore::seek(FileOffset position) {
  HostResult result = seek_from(handle_, 0, static_cast<std::uint32_t>(position));
  result.value = 0;
  return result;
}

// A short write without an error is a full disk.
HostResult DosFileStore::write(const char* source, std::size_t count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = static_cast<std::uint16_t>(handle_);
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = near_offset(source);
  HostResult result = call(r);
  if (result.ok() && static_cast<std::size_t>(result.value) < count) result.error = FileError::NoSpace;
  return result;
}

// Writing no bytes at a position makes it the file's end.
HostResult DosFileStore::truncate(FileOffset length) {
  HostResult result = seek(length);
  if (!result.ok()) return result;
  static const char nothing = 0;
  result = write(&nothing, 0);
  result.value = 0;
  return result;
}

// Goes to the end and back: at position 100 of a 5000-byte file the seeks give 100, 5000 and 100,
// and 5000 is returned.
HostResult DosFileStore::size() {
  HostResult here = seek_from(handle_, 1, 0);
  if (!here.ok()) return here;
  HostResult end = seek_from(handle_, 2, 0);
  if (!end.ok()) return end;
  HostResult back = seek_from(handle_, 0, static_cast<std::uint32_t>(here.value));
  if (!back.ok()) return back;
  return end;
}

// Commit (68h) came with DOS 3.3; before it, a close is what reaches the disk.
HostResult DosFileStore::sync() {
  Registers r;
  r.ax = 0x6800;
  r.bx = static_cast<std::uint16_t>(handle_);
  HostResult result = call(r);
  if (result.error == FileError::DeviceFault && r.ax == 1) result.error = FileError::None;
  result.value = 0;
  return result;
}

HostResult DosFileStore::close() {
  if (handle_ < 0) return {};
  Registers r;
  r.ax = 0x3E00;
  r.bx = static_cast<std::uint16_t>(handle_);
  // Forgotten before the call, so a second close does nothing even if this one fails.
  handle_ = -1;
  HostResult result = call(r);
  result.value = 0;
  return result;
}

// The old file goes only once the new one is whole and closed. Until the
// new one has its name it is still the replacement, which abandon removes:
// an old file that cannot be deleted (read-only) leaves nothing behind.
HostResult DosFileStore::commit() {
  if (!replacing_) return {};
  HostResult removed = named_call(0x4100, name_, 0);
  if (!removed.ok() && removed.error != FileError::NotFound) return removed;
  Registers r;
  r.ax = 0x5600;
  r.dx = near_offset(temporary_);
  r.di = near_offset(name_);
  HostResult result = call(r);
  if (result.ok()) replacing_ = false;
  result.value = 0;
  return result;
}

void DosFileStore::abandon() {
  // DOS must not delete a file that is still open, so the handle goes first.
  close();
  if (replacing_) named_call(0x4100, temporary_, 0);
  replacing_ = false;
}

HostResult DosFileStore::found_entry(FoundFile& found) {
  const char* name = reinterpret_cast<const char*>(transfer_area_ + 0x1E);
  std::size_t length = 0;
  while (length < 13 && name[length] != 0) ++length;
  found.set_name(name, length);
  std::uint32_t size;
  std::memcpy(&size, transfer_area_ + 0x1A, sizeof size);
  found.size = size;
  found.read_only = (transfer_area_[0x15] & READ_ONLY) != 0;
  return {};
}

HostResult DosFileStore::find_first(const char* pattern, SearchScope scope, FoundFile& found) {
  Registers dta;
  dta.ax = 0x1A00;
  dta.dx = near_offset(transfer_area_);
  dos(dta);
  char dos_pattern[80];
  copy_name(dos_pattern, pattern, sizeof dos_pattern);
  Registers r;
  r.ax = 0x4E00;
  r.cx = scope == SearchScope::WithHidden ? ORDINARY_FILES | HIDDEN : ORDINARY_FILES;
  r.dx = near_offset(dos_pattern);
  HostResult result = call(r);
  if (!result.ok()) return result;
  return found_entry(found);
}

HostResult DosFileStore::find_next(FoundFile& found) {
  Registers r;
  r.ax = 0x4F00;
  HostResult result = call(r);
  if (!result.ok()) return result;
  return found_entry(found);
}

}  // namespace velmo
