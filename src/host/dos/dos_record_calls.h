// The file control block calls on the control block at 5Ch of the program's
// own prefix segment, with the 128 bytes at 80h as the record buffer: the
// areas where DOS put the command line's first name and the command tail,
// free once the start-up has read them, and resident anyway.
#pragma once

#include "host/dos/portable/record_calls.h"

namespace velmo {

class DosRecordCalls final : public RecordCalls {
 public:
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
  std::uint32_t record_number() override;
  void set_record_number(std::uint32_t record) override;
  std::uint32_t file_size() override;
  void buffer_read(std::size_t offset, void* destination, std::size_t count) override;
  void buffer_write(std::size_t offset, const void* source, std::size_t count) override;
};

}  // namespace velmo
