// The file control block calls over files held in memory, as DOS answers
// them: whole 128-byte records, a short last record filled up with zeros,
// names parsed into blank-padded 8.3 parts. Faults can be planted in any
// call: a device failure that the critical-error handler saw (and that DOS
// then carried on from as if ignored) or an AL answer of refusal.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "io/file_store.h"
#include "host/dos/portable/record_calls.h"

namespace velmo::testing {

enum class RecordCall { Parse, Open, Create, Close, Erase, Rename, Read, Write, WriteBytes, Search, Count };

class MemoryRecordCalls final : public RecordCalls {
 public:
  // Keyed by the name as DOS lists it ("THINGS.2DO"); drive C only.
  std::map<std::string, std::string> files;

  // The next call of that kind (after `skip` of them go through) fails:
  // with a device failure (not None) or an AL answer.
  void fail(RecordCall call, int skip, FileError error, std::uint8_t al = 0);
  int calls(RecordCall call) const { return counts_[static_cast<int>(call)]; }

  int parse(const char* name, bool second, std::size_t& used) override;
  int open() override;
  int create() override;
  int close() override;
  int erase() override;
  int rename() override;
  int read_record() override;
  int write_record() override;
  int write_bytes(std::uint32_t offset, std::uint16_t count) override;
  int search_first() override;
  int search_next() override;
  std::uint32_t record_number() override { return record_; }
  void set_record_number(std::uint32_t record) override { record_ = record; }
  std::uint32_t file_size() override { return size_; }
  void buffer_read(std::size_t offset, void* destination, std::size_t count) override;
  void buffer_write(std::size_t offset, const void* source, std::size_t count) override;

 private:
  struct Fault {
    int skip = -1;
    FileError error = FileError::None;
    std::uint8_t al = 0;
  };
  bool faulted(RecordCall call, int& result);
  std::string* open_file();
  int search_from(std::size_t index);

  std::array<int, static_cast<int>(RecordCall::Count)> counts_{};
  std::array<Fault, static_cast<int>(RecordCall::Count)> faults_{};
  std::string name_, second_name_;  // as parsed, e.g. "THINGS.2DO", "*.2DO"
  std::string open_name_;           // empty: no file open
  std::uint32_t record_ = 0;
  std::uint32_t size_ = 0;
  std::size_t next_found_ = 0;
  std::array<std::uint8_t, FCB_RECORD_SIZE> buffer_{};
};

}  // namespace velmo::testing
