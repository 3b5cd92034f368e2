/*
 * Keeps files as strings in a map, with one open file and one position at a time. An open for
 * replacing sends reads and writes to a separate buffer, which reaches the map only at commit; the
 * other modes work on the map's own string. A search collects its matches when it starts and then
 * hands them out one by one.
 */
#include "support/memory_file_store.h"

#include <algorithm>
#include <functional>

namespace velmo::testing {

std::string* MemoryFileStore::existing(const std::string& name) {
  // The exact spelling goes first, so "A.TXT" and "a.txt" can both be reached when both are keys.
  if (auto exact = files.find(name); exact != files.end()) return &exact->second;
  for (auto& [key, bytes] : files)
    if (same_name_ignoring_case(key, name)) return &bytes;
  return nullptr;
}

HostResult MemoryFileStore::open(const char* name, OpenMode mode) {
  // Drops an uncommitted replacement, even when this open then fails.
  abandon();
  if (name[0] == '\0') return {0, FileError::NotFound};
  std::string* file = existing(name);
  if (file == nullptr && mode == OpenMode::Existing) return {0, FileError::NotFound};
  if (file == nullptr && (mode == OpenMode::Create || mode == OpenMode::CreateForAppend)) file = &files[name];
  if (mode == OpenMode::Create) file->clear();
  open_ = true;
  // Replacing a name that has no file leaves file_ null; contents() does not touch it while
  // replacing_ is set.
  replacing_ = mode == OpenMode::Replace;
  committed_ = !replacing_;
  name_ = name;
  file_ = file;
  replacement_.clear();
  position_ = 0;
  return {};
}

HostResult MemoryFileStore::identify(const char* name, FileIdentity& identity) {
  auto key = files.find(name);
  if (key == files.end())
    key = std::find_if(files.begin(), files.end(),
                       [&](const auto& entry) { return same_name_ignoring_case(entry.first, name); });
  if (name[0] == '\0' || key == files.end()) return {0, FileError::NotFound};
  const std::hash<std::string> hash;
  // Hashes the stored key, not the name asked for, so two spellings of one file agree.
  identity = FileIdentity{true, 1, hash(key->first), key->second.size(), 0, hash(key->second)};
  return {};
}

HostResult MemoryFileStore::read(char* destination, std::size_t count) {
  const std::string& bytes = contents();
  // With 10 bytes, position 8 and count 5, n is 2.
  std::size_t n = position_ < bytes.size() ? std::min(count, bytes.size() - position_) : 0;
  bytes.copy(destination, n, position_);
  position_ += n;
  return {static_cast<std::int64_t>(n)};
}

HostResult MemoryFileStore::seek(std::uint64_t position) {
  position_ = static_cast<std::size_t>(position);
  return {};
}

HostResult MemoryFileStore::write(const char* source, std::size_t count) {
  std::string& bytes = contents();
  // A gap is filled with zeros: 2 bytes written at position 5 of a 3-byte file make it 7 long,
  // bytes 3 and 4 being zero.
  if (bytes.size() < position_ + count) bytes.resize(position_ + count, '\0');
  bytes.replace(position_, count, source, count);
  position_ += count;
  return {static_cast<std::int64_t>(count)};
}

HostResult MemoryFileStore::truncate(std::uint64_t length) {
  contents().resize(static_cast<std::size_t>(length), '\0');
  return {};
}

HostResult MemoryFileStore::size() {
  if (!open_) return {0, FileError::Other};
  return {static_cast<std::int64_t>(contents().size())};
}

HostResult MemoryFileStore::close() {
  open_ = false;
  return {};
}

HostResult MemoryFileStore::commit() {
  if (committed_) return {};
  // Looked up without regard to case, so a file already there keeps its key's spelling.
  std::string* file = existing(name_);
  (file != nullptr ? *file : files[name_]) = replacement_;
  committed_ = true;
  return {};
}

void MemoryFileStore::abandon() {
  open_ = false;
  committed_ = true;
  replacement_.clear();
}

HostResult MemoryFileStore::find_first(const char* pattern, SearchScope scope, FoundFile& found) {
  const PatternParts parts = split_pattern(pattern);
  std::vector<FoundFile> entries;
  // No key has a directory, so such a pattern finds nothing.
  if (parts.directory.empty()) {
    for (const auto& [name, bytes] : files) {
      if (hidden_name(name) && scope != SearchScope::WithHidden) continue;
      if (dos_name_matches(parts.name, name)) entries.push_back(FoundFile{name, bytes.size(), false});
    }
  }
  search_.start(std::move(entries));
  return find_next(found);
}

HostResult MemoryFileStore::find_next(FoundFile& found) {
  return search_.next(found) ? HostResult{} : HostResult{0, FileError::NotFound};
}

}  // namespace velmo::testing
