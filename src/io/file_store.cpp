#include "io/file_store.h"

#include <algorithm>
#include <cstring>

namespace velmo {

// For a file that no one else writes meanwhile.
HostResult FileStore::append(const char* source, std::size_t count) {
  const HostResult end = size();
  if (!end.ok()) return end;
  HostResult result = seek(static_cast<FileOffset>(end.value));
  if (result.ok()) result = write(source, count);
  if (result.ok()) return result;
  (void)truncate(static_cast<FileOffset>(end.value));
  result.value = 0;
  return result;
}

// A longer name is cut: no DOS search gives one.
void ShortName::assign(const char* text, std::size_t length) {
  length_ = static_cast<std::uint8_t>(std::min(length, CAPACITY));
  std::memcpy(text_, text, length_);
}

HostResult FileStore::identify(const char*, FileIdentity&) { return {0, FileError::Unsupported}; }

void FoundFile::set_name(const char* text, std::size_t length) { name.assign(text, length); }

}  // namespace velmo
