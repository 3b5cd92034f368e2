#include "host/dos/portable/record_file_store.h"

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

constexpr char TEMPORARY_NAME[] = "VELMO$$$.TMP";
constexpr char ASIDE_NAME[] = "VELMO$$$.OLD";
constexpr std::size_t NAME_PART = 8, EXTENSION_PART = 3;

bool blank_from(const char* text) {
  for (; *text != 0; ++text)
    if (*text != ' ') return false;
  return true;
}

constexpr std::uint8_t ATTRIBUTE_READ_ONLY = 0x01;

FileError device_failure(int al) { return al < 0 ? static_cast<FileError>(-al) : FileError::None; }

// A call's answer as the file layer knows it: a device failure's kind, or
// error_when_refused for an AL other than FCB_DONE.
HostResult answer(int al, FileError error_when_refused) {
  if (al < 0) return {0, device_failure(al)};
  return {0, al == FCB_DONE ? FileError::None : error_when_refused};
}

// Only a device failure is an error here; the AL is left to the caller.
HostResult failure(int al) { return {al < 0 ? 0 : al, device_failure(al)}; }

std::size_t trimmed(const char* part, std::size_t length) {
  while (length > 0 && part[length - 1] == ' ') --length;
  return length;
}

void clear_buffer(RecordCalls& calls) {
  static constexpr char ZEROS[16] = {};
  for (std::size_t at = 0; at < FCB_RECORD_SIZE; at += sizeof ZEROS) calls.buffer_write(at, ZEROS, sizeof ZEROS);
}

}  // namespace

// The parse stops at the first character that cannot be part of a name, such
// as a backslash: whatever it leaves over would name another file than the
// one asked for, so only a name taken whole counts.
HostResult RecordFileStore::parse_plain(const char* name, bool second) {
  std::size_t used = 0;
  const int parsed = calls_.parse(name, second, used);
  if (parsed < 0) return failure(parsed);
  if (parsed != PARSED_PLAIN || !blank_from(name + used)) return {0, FileError::NotFound};
  return {};
}

HostResult RecordFileStore::open(const char* name, OpenMode mode) {
  if (open_) return {0, FileError::Other};
  std::size_t length = std::min(std::strlen(name), sizeof name_ - 1);
  std::memcpy(name_, name, length);
  name_[length] = 0;
  HostResult result = parse_plain(name_, false);
  if (!result.ok()) return result;
  replacing_ = mode == OpenMode::Replace;
  if (mode == OpenMode::Existing) {
    result = answer(calls_.open(), FileError::NotFound);
  } else {
    if (replacing_) {
      const std::size_t drive = name_[0] != 0 && name_[1] == ':' ? 2 : 0;
      std::memcpy(temporary_, name_, drive);
      std::memcpy(temporary_ + drive, TEMPORARY_NAME, sizeof TEMPORARY_NAME);
      std::memcpy(aside_, name_, drive);
      std::memcpy(aside_ + drive, ASIDE_NAME, sizeof ASIDE_NAME);
      result = parse_plain(temporary_, false);
    }
    if (result.ok()) result = answer(calls_.create(), FileError::NoSpace);
  }
  if (!result.ok()) {
    replacing_ = false;
    return result;
  }
  calls_.set_record_number(0);
  size_ = mode == OpenMode::Existing ? calls_.file_size() : 0;
  position_ = 0;
  holds_ = false;
  open_ = true;
  return {};
}

// A record read moves the control block on; it is stepped back, so that the
// record stays the one the buffer holds. Past the file's end the buffer
// starts out as zeros.
HostResult RecordFileStore::load(std::uint32_t record) {
  if (holds_ && held_ == record) return {};
  holds_ = false;
  calls_.set_record_number(record);
  if (static_cast<FileOffset>(record) * FCB_RECORD_SIZE >= size_) {
    clear_buffer(calls_);
  } else {
    const int read = calls_.read_record();
    calls_.set_record_number(record);
    if (read < 0) return failure(read);
    if (read == RECORD_END) clear_buffer(calls_);
    else if (read != FCB_DONE && read != RECORD_PARTIAL) return {0, FileError::DeviceFault};
  }
  holds_ = true;
  held_ = record;
  return {};
}

// The record goes back whole where the file goes on behind it, and only as
// far as the file reaches where it is the last one.
HostResult RecordFileStore::store(std::uint32_t record) {
  const std::uint32_t start = record * FCB_RECORD_SIZE;
  const std::uint32_t length = std::min<std::uint32_t>(FCB_RECORD_SIZE, size_ - start);
  int written;
  if (length == FCB_RECORD_SIZE) {
    calls_.set_record_number(record);
    written = calls_.write_record();
  } else {
    written = calls_.write_bytes(start, static_cast<std::uint16_t>(length));
  }
  calls_.set_record_number(record);
  const HostResult result = answer(written, written == RECORD_END ? FileError::NoSpace : FileError::DeviceFault);
  if (!result.ok()) holds_ = false;
  return result;
}

// A failed read leaves the position where it was, so that a retry reads the
// same bytes.
HostResult RecordFileStore::read(char* destination, std::size_t count) {
  if (!open_) return {0, FileError::Other};
  const std::uint32_t start = position_;
  std::size_t delivered = 0;
  while (delivered < count && position_ < size_) {
    const std::uint32_t offset = position_ % FCB_RECORD_SIZE;
    const HostResult loaded = load(position_ / FCB_RECORD_SIZE);
    if (!loaded.ok()) {
      position_ = start;
      return {0, loaded.error};
    }
    const std::size_t piece =
        std::min({count - delivered, FCB_RECORD_SIZE - offset, static_cast<std::size_t>(size_ - position_)});
    calls_.buffer_read(offset, destination + delivered, piece);
    delivered += piece;
    position_ += static_cast<std::uint32_t>(piece);
  }
  return {static_cast<FileCount>(delivered), FileError::None};
}

HostResult RecordFileStore::seek(FileOffset position) {
  if (position > UINT32_MAX) return {0, FileError::TooLarge};
  position_ = static_cast<std::uint32_t>(position);
  return {};
}

// Each record the bytes touch is read (unless they cover it whole), changed
// and written back before the next one: the value counts the bytes of the
// records written when one fails.
HostResult RecordFileStore::write(const char* source, std::size_t count) {
  if (!open_) return {0, FileError::Other};
  std::size_t done = 0;
  while (done < count) {
    const std::uint32_t record = position_ / FCB_RECORD_SIZE;
    const std::uint32_t offset = position_ % FCB_RECORD_SIZE;
    const std::size_t piece = std::min<std::size_t>(count - done, FCB_RECORD_SIZE - offset);
    if (piece < FCB_RECORD_SIZE) {
      const HostResult loaded = load(record);
      if (!loaded.ok()) return {static_cast<FileCount>(done), loaded.error};
    }
    holds_ = true;
    held_ = record;
    calls_.buffer_write(offset, source + done, piece);
    const std::uint32_t old_size = size_;
    size_ = std::max<std::uint32_t>(size_, position_ + static_cast<std::uint32_t>(piece));
    const HostResult stored = store(record);
    if (!stored.ok()) {
      size_ = old_size;
      return {static_cast<FileCount>(done), stored.error};
    }
    position_ += static_cast<std::uint32_t>(piece);
    done += piece;
  }
  return {static_cast<FileCount>(done), FileError::None};
}

HostResult RecordFileStore::truncate(FileOffset length) {
  if (length > UINT32_MAX) return {0, FileError::TooLarge};
  holds_ = false;
  const HostResult cut = answer(calls_.write_bytes(static_cast<std::uint32_t>(length), 0), FileError::DeviceFault);
  if (cut.ok()) size_ = static_cast<std::uint32_t>(length);
  return cut;
}

HostResult RecordFileStore::close() {
  if (!open_) return {};
  open_ = false;
  holds_ = false;
  return answer(calls_.close(), FileError::DeviceFault);
}

// The old file is put aside under a name of its own until the new one has
// taken its name, and put back if that fails: at no moment is the list on
// the disk under neither name.
HostResult RecordFileStore::commit() {
  if (!replacing_) return {};
  erase_file(aside_);  // left over from a save that was cut short
  const HostResult aside = rename_file(name_, aside_);  // FFh: there was no old file
  if (!aside.ok()) return aside;
  const bool had_old = aside.value == FCB_DONE;
  HostResult placed = rename_file(temporary_, name_);
  if (placed.ok() && placed.value != FCB_DONE) placed.error = FileError::Denied;
  if (!placed.ok()) {
    if (had_old) rename_file(aside_, name_);
    return placed;
  }
  replacing_ = false;
  if (had_old) erase_file(aside_);
  return {};
}

void RecordFileStore::abandon() {
  close();
  if (replacing_) erase_file(temporary_);
  replacing_ = false;
}

HostResult RecordFileStore::rename_file(const char* from, const char* to) {
  HostResult result = parse_plain(from, false);
  if (result.ok()) result = parse_plain(to, true);
  if (result.ok()) result = failure(calls_.rename());
  return result;
}

HostResult RecordFileStore::erase_file(const char* name) {
  HostResult result = parse_plain(name, false);
  if (result.ok()) result = failure(calls_.erase());
  return result;
}

// The search works on the control block and the buffer of the open file.
HostResult RecordFileStore::find_first(const char* pattern, SearchScope, FoundFile& found) {
  if (open_) return {0, FileError::Other};
  std::size_t used = 0;
  const int parsed = calls_.parse(pattern, false, used);
  if (parsed < 0) return failure(parsed);
  if (parsed == PARSED_BAD_DRIVE || !blank_from(pattern + used)) return {0, FileError::NotFound};
  const HostResult searched = answer(calls_.search_first(), FileError::NotFound);
  if (!searched.ok()) return searched;
  return found_entry(found);
}

HostResult RecordFileStore::find_next(FoundFile& found) {
  if (open_) return {0, FileError::Other};
  const HostResult searched = answer(calls_.search_next(), FileError::NotFound);
  if (!searched.ok()) return searched;
  return found_entry(found);
}

HostResult RecordFileStore::found_entry(FoundFile& found) {
  char parts[NAME_PART + EXTENSION_PART];
  std::uint8_t attribute = 0, size[4];
  calls_.buffer_read(FOUND_NAME, parts, sizeof parts);
  calls_.buffer_read(FOUND_ATTRIBUTE, &attribute, 1);
  calls_.buffer_read(FOUND_SIZE, size, sizeof size);
  char name[NAME_PART + 1 + EXTENSION_PART];
  std::size_t length = trimmed(parts, NAME_PART);
  std::memcpy(name, parts, length);
  const std::size_t extension = trimmed(parts + NAME_PART, EXTENSION_PART);
  if (extension > 0) {
    name[length++] = '.';
    std::memcpy(name + length, parts + NAME_PART, extension);
    length += extension;
  }
  found.set_name(name, length);
  found.size = static_cast<std::uint32_t>(size[0] | size[1] << 8 | size[2] << 16) |
               static_cast<std::uint32_t>(size[3]) << 24;
  found.read_only = (attribute & ATTRIBUTE_READ_ONLY) != 0;
  return {};
}

}  // namespace velmo
