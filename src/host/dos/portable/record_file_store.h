// List and done files through the file control block calls of DOS 1.x, which
// move whole 128-byte records: the byte stream is kept over a one-record
// buffer, read, changed and written back under the current position.
#pragma once

#include <cstdint>

#include "io/file_store.h"
#include "host/dos/portable/record_calls.h"

namespace velmo {

// Between calls the control block's record is the one the buffer holds, so
// that writing the buffer puts it back in its place. Every write reaches DOS
// before the call returns, so a failure is the failure of the write that
// caused it, and the file ends where its last byte was written, not at the
// end of its last record: a file written here reads back exactly as the
// handle calls would have left it.
class RecordFileStore final : public FileStore {
 public:
  explicit RecordFileStore(RecordCalls& calls) : calls_(calls) {}

  HostResult open(const char* name, OpenMode mode) override;
  HostResult read(char* destination, std::size_t count) override;
  HostResult seek(FileOffset position) override;
  HostResult write(const char* source, std::size_t count) override;
  HostResult truncate(FileOffset length) override;
  HostResult size() override { return {static_cast<FileCount>(size_)}; }
  HostResult sync() override { return {}; }
  HostResult close() override;
  HostResult commit() override;
  void abandon() override;
  // FCB searches take a drive and a name, no directory; only ordinary files
  // are found, whatever the scope.
  HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) override;
  HostResult find_next(FoundFile& found) override;

 private:
  HostResult parse_plain(const char* name, bool second);
  HostResult load(std::uint32_t record);
  HostResult store(std::uint32_t record);
  HostResult found_entry(FoundFile& found);
  HostResult rename_file(const char* from, const char* to);
  HostResult erase_file(const char* name);

  RecordCalls& calls_;
  bool open_ = false;
  bool replacing_ = false;
  std::uint32_t size_ = 0;      // the file's length in bytes
  std::uint32_t position_ = 0;  // the stream's position
  bool holds_ = false;          // the buffer holds record held_ of the file
  std::uint32_t held_ = 0;
  char name_[80] = {};       // the file named
  char temporary_[16] = {};  // a replacement's own name, on the same drive
  char aside_[16] = {};      // the old file's while the replacement takes its place
};

}  // namespace velmo
