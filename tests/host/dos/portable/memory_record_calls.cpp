/*
 * Each call works on state that the earlier ones left: parse sets the name, open or create makes
 * it the current file, and the record number and the one-record buffer carry data between the
 * caller and the map of files. Every call that can fail asks faulted first, so a planted fault
 * returns before the files are touched. Contents change in the map at once, and close only forgets
 * which name was open. Searches put their answer in the same buffer as record data, so a caller
 * must take it out before the next call.
 */
#include "host/dos/portable/memory_record_calls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

namespace velmo::testing {

namespace {

constexpr std::string_view LEADING_SEPARATORS = " \t:.;,=+";
constexpr std::string_view TERMINATORS = " \t.\"/\\[]:|<>+=;,";

// The cast keeps characters from 0x80 up, which a signed char would make negative. The closing NUL
// counts as no name character, so it ends a part too.
bool name_character(char c) {
  return static_cast<unsigned char>(c) > ' ' && TERMINATORS.find(c) == std::string_view::npos;
}

// One part of an 8.3 name, blank-padded; '*' fills it up with '?'.
const char* parse_part(const char* s, std::size_t width, std::string& part, std::uint8_t& result) {
  part.assign(width, ' ');
  std::size_t k = 0;
  for (; name_character(*s); ++s) {
    // Surplus characters are consumed but dropped, so the caller still finds the dot behind an
    // overlong stem.
    if (k == width) continue;
    if (*s == '*') {
      std::fill(part.begin() + static_cast<long>(k), part.end(), '?');
      k = width;
    } else {
      part[k++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
    }
    // The larger code wins, so a wildcard cannot lower one that the drive letter already set.
    if (*s == '*' || *s == '?') result = std::max<std::uint8_t>(result, PARSED_WILDCARDS);
  }
  return s;
}

// "THINGS.2DO" as the 11 characters of a directory entry.
std::string padded(const std::string& name) {
  const std::size_t dot = name.find('.');
  std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  stem.resize(8, ' ');
  extension.resize(3, ' ');
  return stem + extension;
}

// Undoes padded. For an all-blank part find_last_not_of gives npos, and npos + 1 is 0, so the
// whole part goes and no dot is left behind.
std::string unpadded(const std::string& parts) {
  std::string stem = parts.substr(0, 8), extension = parts.substr(8);
  stem.erase(stem.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? stem : stem + "." + extension;
}

bool matches(const std::string& pattern, const std::string& name) {
  const std::string p = padded(pattern), n = padded(name);
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace

// Each kind of call holds one plan, and a new one replaces it.
void MemoryRecordCalls::fail(RecordCall call, int skip, FileError error, std::uint8_t al) {
  faults_[static_cast<int>(call)] = {skip, error, al};
}

// Calls that fail are counted too. With skip 2 two calls pass, the third fails and leaves skip at
// -1, so a plan fires once. Device errors come back negative, AL answers as they are.
bool MemoryRecordCalls::faulted(RecordCall call, int& result) {
  ++counts_[static_cast<int>(call)];
  Fault& fault = faults_[static_cast<int>(call)];
  if (fault.skip < 0) return false;
  if (fault.skip-- > 0) return false;
  result = fault.error != FileError::None ? -static_cast<int>(fault.error) : fault.al;
  return true;
}

// Looked up by name on every call, so it gives null once the open file is erased or renamed.
std::string* MemoryRecordCalls::open_file() {
  auto it = files.find(open_name_);
  return it == files.end() ? nullptr : &it->second;
}

int MemoryRecordCalls::parse(const char* name, bool second, std::size_t& used) {
  int result;
  if (faulted(RecordCall::Parse, result)) return result;
  const char* s = name;
  while (*s != 0 && LEADING_SEPARATORS.find(*s) != std::string_view::npos) ++s;
  std::uint8_t al = PARSED_PLAIN;
  if (std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(s[0])) != 'C') al = PARSED_BAD_DRIVE;
    s += 2;
  }
  std::string stem, extension;
  s = parse_part(s, 8, stem, al);
  extension.assign(3, ' ');
  if (*s == '.') s = parse_part(s + 1, 3, extension, al);
  // Tells the caller where parsing stopped: 5 for "LISTS\THINGS.2DO", short of the whole name.
  used = static_cast<std::size_t>(s - name);
  (second ? second_name_ : name_) = unpadded(stem + extension);
  return al;
}

// The record number stays as it was; the caller sets it.
int MemoryRecordCalls::open() {
  int result;
  if (faulted(RecordCall::Open, result)) return result;
  if (files.count(name_) == 0) return FCB_FAILED;
  open_name_ = name_;
  size_ = static_cast<std::uint32_t>(files[name_].size());
  return FCB_DONE;
}

int MemoryRecordCalls::create() {
  int result;
  if (faulted(RecordCall::Create, result)) return result;
  if (name_.empty() || name_.find('?') != std::string::npos) return FCB_FAILED;
  files[name_].clear();
  open_name_ = name_;
  size_ = 0;
  return FCB_DONE;
}

int MemoryRecordCalls::close() {
  int result;
  if (faulted(RecordCall::Close, result)) return result;
  const bool was_open = !open_name_.empty();
  open_name_.clear();
  return was_open ? FCB_DONE : FCB_FAILED;
}

int MemoryRecordCalls::erase() {
  int result;
  if (faulted(RecordCall::Erase, result)) return result;
  return files.erase(name_) != 0 ? FCB_DONE : FCB_FAILED;
}

// An existing target is refused, so a file that is to be replaced has to be moved or erased first.
int MemoryRecordCalls::rename() {
  int result;
  if (faulted(RecordCall::Rename, result)) return result;
  auto it = files.find(name_);
  if (it == files.end() || files.count(second_name_) != 0) return FCB_FAILED;
  files[second_name_] = std::move(it->second);
  files.erase(name_);
  return FCB_DONE;
}

// After an ignored failure DOS has moved on and the buffer holds whatever the
// device gave.
int MemoryRecordCalls::read_record() {
  int result;
  const std::uint32_t record = record_;
  if (faulted(RecordCall::Read, result)) {
    buffer_.fill(0xEE);
    ++record_;
    return result;
  }
  std::string* file = open_file();
  const std::size_t start = static_cast<std::size_t>(record) * FCB_RECORD_SIZE;
  // At the end neither the record number nor the buffer changes.
  if (file == nullptr || start >= file->size()) return RECORD_END;
  // In a 300-byte file record 2 starts at 256 and has 44 bytes; the rest stays zero and the answer
  // is RECORD_PARTIAL.
  const std::size_t length = std::min(FCB_RECORD_SIZE, file->size() - start);
  buffer_.fill(0);
  std::memcpy(buffer_.data(), file->data() + start, length);
  ++record_;
  return length == FCB_RECORD_SIZE ? FCB_DONE : RECORD_PARTIAL;
}

int MemoryRecordCalls::write_record() {
  int result;
  // Advances even when the write fails, so a retry must set the number back.
  const std::uint32_t record = record_++;
  if (faulted(RecordCall::Write, result)) return result;
  std::string* file = open_file();
  if (file == nullptr) return RECORD_END;
  const std::size_t start = static_cast<std::size_t>(record) * FCB_RECORD_SIZE;
  // Files grow by whole records here; an exact length needs write_bytes.
  if (file->size() < start + FCB_RECORD_SIZE) file->resize(start + FCB_RECORD_SIZE, '\0');
  std::memcpy(file->data() + start, buffer_.data(), FCB_RECORD_SIZE);
  size_ = static_cast<std::uint32_t>(file->size());
  return FCB_DONE;
}

// A count of 0 sets the file's length to offset, cutting or extending it. Otherwise count may be
// at most FCB_RECORD_SIZE, since the bytes come from the buffer.
int MemoryRecordCalls::write_bytes(std::uint32_t offset, std::uint16_t count) {
  int result;
  record_ = 0xDEAD;  // left undefined by the call
  if (faulted(RecordCall::WriteBytes, result)) return result;
  std::string* file = open_file();
  if (file == nullptr) return RECORD_END;
  if (count == 0) {
    file->resize(offset, '\0');
  } else {
    if (file->size() < offset + count) file->resize(offset + count, '\0');
    std::memcpy(file->data() + offset, buffer_.data(), count);
  }
  size_ = static_cast<std::uint32_t>(file->size());
  return FCB_DONE;
}

int MemoryRecordCalls::search_from(std::size_t index) {
  std::size_t k = 0;
  for (const auto& [name, bytes] : files) {
    if (k++ < index || !matches(name_, name)) continue;
    // k is already one past the match, which is where search_next resumes. Positions follow the
    // map's name order, so adding or erasing files between searches shifts them.
    next_found_ = k;
    buffer_.fill(0);
    buffer_[0] = 3;  // drive C
    std::memcpy(buffer_.data() + FOUND_NAME, padded(name).data(), 11);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Low byte first: 300 is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b) buffer_[FOUND_SIZE + b] = static_cast<std::uint8_t>(size >> (8 * b));
    return FCB_DONE;
  }
  next_found_ = files.size();
  return FCB_FAILED;
}

int MemoryRecordCalls::search_first() {
  int result;
  if (faulted(RecordCall::Search, result)) return result;
  return search_from(0);
}

// Shares its fault plan and counter with search_first, and matches against whatever name was
// parsed last.
int MemoryRecordCalls::search_next() {
  int result;
  if (faulted(RecordCall::Search, result)) return result;
  return search_from(next_found_);
}

// A failed ASSERT_LE returns at once, leaving the destination unfilled.
void MemoryRecordCalls::buffer_read(std::size_t offset, void* destination, std::size_t count) {
  ASSERT_LE(offset + count, FCB_RECORD_SIZE);
  std::memcpy(destination, buffer_.data() + offset, count);
}

void MemoryRecordCalls::buffer_write(std::size_t offset, const void* source, std::size_t count) {
  ASSERT_LE(offset + count, FCB_RECORD_SIZE);
  std::memcpy(buffer_.data() + offset, source, count);
}

}  // namespace velmo::testing
