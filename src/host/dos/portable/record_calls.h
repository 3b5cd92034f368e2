// The file control block calls of DOS 1.x, on the one control block and the
// one 128-byte record buffer that the record store works with. Each call is
// one DOS call and answers the AL that DOS answers with, or, when the
// critical-error handler recorded a device failure during it (the call then
// ended as if the failure were ignored), that failure's FileError negated.
#pragma once

#include <cstddef>
#include <cstdint>


namespace velmo {

inline constexpr std::size_t FCB_RECORD_SIZE = 128;

// AL answers.
inline constexpr std::uint8_t FCB_DONE = 0x00;
inline constexpr std::uint8_t FCB_FAILED = 0xFF;       // open, create, close, erase, rename, search
inline constexpr std::uint8_t RECORD_END = 0x01;       // a read found no data; a write found the disk full
inline constexpr std::uint8_t RECORD_PARTIAL = 0x03;   // a read found the end inside the record
inline constexpr std::uint8_t PARSED_PLAIN = 0x00;     // the name parse: no wildcards
inline constexpr std::uint8_t PARSED_WILDCARDS = 0x01;
inline constexpr std::uint8_t PARSED_BAD_DRIVE = 0xFF;

// Where a search leaves an entry in the record buffer: the drive byte, then
// the directory entry (name and extension blank-padded, attribute, size).
inline constexpr std::size_t FOUND_NAME = 1, FOUND_ATTRIBUTE = 12, FOUND_SIZE = 29;

class RecordCalls {
 public:
  virtual ~RecordCalls() = default;

  // 29h, leading separators skipped: the name into the control block, or into
  // the one behind it (where a rename finds its new name). used: how many
  // characters of the name the parse took.
  virtual int parse(const char* name, bool second, std::size_t& used) = 0;
  virtual int open() = 0;    // 0Fh; sets the file size, record size 128
  virtual int create() = 0;  // 16h; an existing file is emptied
  virtual int close() = 0;   // 10h
  virtual int erase() = 0;   // 13h, the parsed name
  virtual int rename() = 0;  // 17h, to the second parsed name

  // 1Ah to the record buffer, then 14h or 15h at the control block's record,
  // which moves on by one.
  virtual int read_record() = 0;
  virtual int write_record() = 0;
  // 1Ah to the record buffer, then 28h with a record size of 1: the first
  // count bytes of the buffer written at the byte offset, so that a file can
  // end inside a record; count 0 makes offset the file's length. The record
  // size is 128 again afterwards and the control block's record undefined.
  virtual int write_bytes(std::uint32_t offset, std::uint16_t count) = 0;

  // 11h, 12h with the parsed pattern; an entry found lands in the buffer.
  virtual int search_first() = 0;
  virtual int search_next() = 0;

  // The control block's fields: the record (current block x 128 + current
  // record) and the file size that DOS keeps there.
  virtual std::uint32_t record_number() = 0;
  virtual void set_record_number(std::uint32_t record) = 0;
  virtual std::uint32_t file_size() = 0;

  // The record buffer.
  virtual void buffer_read(std::size_t offset, void* destination, std::size_t count) = 0;
  virtual void buffer_write(std::size_t offset, const void* source, std::size_t count) = 0;
};

}  // namespace velmo
