// List and done files through the DOS handle calls (DOS 2.0 and later).
#pragma once
#include <cstdint>

#include "io/file_store.h"

namespace velmo {

class DosFileStore final : public FileStore {
 public:
  HostResult open(const char* name, OpenMode mode) override;
  HostResult read(char* destination, std::size_t count) override;
  HostResult seek(FileOffset position) override;
  HostResult write(const char* source, std::size_t count) override;
  HostResult truncate(FileOffset length) override;
  HostResult size() override;
  HostResult sync() override;
  HostResult close() override;
  HostResult commit() override;
  void abandon() override;
  HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) override;
  HostResult find_next(FoundFile& found) override;

 private:
  HostResult found_entry(FoundFile& found);

  int handle_ = -1;
  bool replacing_ = false;       // the open file is a replacement, kept under temporary_
  char name_[80] = {};           // the file named, in DOS form
  char temporary_[80] = {};      // the replacement's own name, beside it
  std::uint8_t transfer_area_[43] = {};  // where the directory search leaves its entry
};

}  // namespace velmo
