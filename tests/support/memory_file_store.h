// Data files held in memory, for tests: names are whole keys (no directories,
// no drives), found case-insensitively when no key matches exactly; names
// beginning with '.' are hidden from searches.
#pragma once

#include <map>
#include <string>

#include "io/dos_pattern.h"
#include "io/file_store.h"

namespace velmo::testing {

class MemoryFileStore final : public FileStore {
 public:
  std::map<std::string, std::string> files;  // name -> bytes

  HostResult open(const char* name, OpenMode mode) override;
  HostResult read(char* destination, std::size_t count) override;
  HostResult seek(std::uint64_t position) override;
  HostResult write(const char* source, std::size_t count) override;
  HostResult truncate(std::uint64_t length) override;
  HostResult size() override;
  HostResult sync() override { return {}; }
  HostResult close() override;
  HostResult commit() override;
  void abandon() override;
  // The key stands for the file, its bytes for what it holds.
  HostResult identify(const char* name, FileIdentity& identity) override;
  HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) override;
  HostResult find_next(FoundFile& found) override;

  bool is_open() const { return open_; }

 private:
  std::string* existing(const std::string& name);
  std::string& contents() { return replacing_ ? replacement_ : *file_; }

  bool open_ = false;
  bool replacing_ = false;
  bool committed_ = true;
  std::string name_;
  std::string* file_ = nullptr;
  std::string replacement_;
  std::size_t position_ = 0;
  DirectorySearch search_;
};

}  // namespace velmo::testing
