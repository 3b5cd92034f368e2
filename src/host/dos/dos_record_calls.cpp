#include "host/dos/dos_record_calls.h"


#include "host/dos/dos_calls.h"
#include "host/dos/dos_errors.h"

namespace velmo {

namespace {

constexpr std::uint16_t CONTROL_BLOCK = 0x5C;
constexpr std::uint16_t SECOND_BLOCK = 0x6C;  // where a rename's new name lies: 5Ch + 11h
constexpr std::uint16_t RECORD_BUFFER = 0x80;

// Fields of an opened control block.
constexpr std::uint16_t CURRENT_BLOCK = 0x0C, RECORD_LENGTH = 0x0E, FILE_SIZE = 0x10;
constexpr std::uint16_t CURRENT_RECORD = 0x20, RANDOM_RECORD = 0x21;

// Bytes of the prefix go through its words: the record buffer ends well
// before the segment does.
std::uint8_t peek_byte(std::uint16_t offset) {
  return static_cast<std::uint8_t>(far_peek(velmo_psp_segment, offset) & 0xFF);
}

void poke_byte(std::uint16_t offset, std::uint8_t value) {
  const std::uint16_t word = far_peek(velmo_psp_segment, offset);
  far_poke(velmo_psp_segment, offset, static_cast<std::uint16_t>((word & 0xFF00) | value));
}

std::uint16_t field(std::uint16_t at) { return far_peek(velmo_psp_segment, CONTROL_BLOCK + at); }
void set_field(std::uint16_t at, std::uint16_t value) { far_poke(velmo_psp_segment, CONTROL_BLOCK + at, value); }

// DS:DX in the prefix segment, as the control block functions and 1Ah take
// it. The critical-error code is cleared before and looked at after.
int call(std::uint8_t function, std::uint16_t dx, std::uint16_t cx = 0) {
  velmo_critical_code = 0xFFFF;
  std::uint16_t ax = static_cast<std::uint16_t>(function << 8);
  std::uint16_t segment = velmo_psp_segment;
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax), "+c"(cx), [segment] "+r"(segment)
               : "d"(dx)
               : "memory", "cc");
  if (const FileError critical = take_critical_error(); critical != FileError::None) return -static_cast<int>(critical);
  return ax & 0xFF;
}

int record_call(std::uint8_t function, std::uint16_t buffer = RECORD_BUFFER, std::uint16_t cx = 0) {
  call(0x1A, buffer);
  return call(function, CONTROL_BLOCK, cx);
}

}  // namespace

// 29h reads the name from DS:SI, here the program's data, and fills in the
// control block at ES:DI.
int DosRecordCalls::parse(const char* name, bool second, std::size_t& used) {
  velmo_critical_code = 0xFFFF;
  std::uint16_t ax = 0x2901;  // leading separators skipped
  std::uint16_t si = near_offset(name);
  std::uint16_t di = second ? SECOND_BLOCK : CONTROL_BLOCK;
  std::uint16_t segment = velmo_psp_segment;
  asm volatile("pushw %%es\n\tmovw %w[segment], %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+S"(si), "+D"(di), [segment] "+r"(segment)
               :
               : "memory", "cc");
  used = static_cast<std::uint16_t>(si - near_offset(name));
  if (const FileError critical = take_critical_error(); critical != FileError::None) return -static_cast<int>(critical);
  return ax & 0xFF;
}

int DosRecordCalls::open() { return call(0x0F, CONTROL_BLOCK); }
int DosRecordCalls::create() { return call(0x16, CONTROL_BLOCK); }
int DosRecordCalls::close() { return call(0x10, CONTROL_BLOCK); }
int DosRecordCalls::erase() { return call(0x13, CONTROL_BLOCK); }
int DosRecordCalls::rename() { return call(0x17, CONTROL_BLOCK); }
int DosRecordCalls::read_record() { return record_call(0x14); }
int DosRecordCalls::write_record() { return record_call(0x15); }
int DosRecordCalls::search_first() { return record_call(0x11); }
int DosRecordCalls::search_next() { return record_call(0x12); }

// An opened control block at 5Ch runs one byte into the buffer at 80h: the
// top byte of its random record, which DOS reads with a record size below
// 64. So the bytes go out from one byte higher, and the buffer is moved back
// afterwards, the byte that the move covered included.
int DosRecordCalls::write_bytes(std::uint32_t offset, std::uint16_t count) {
  if (count >= FCB_RECORD_SIZE) return -static_cast<int>(FileError::Other);
  const auto end = static_cast<std::uint16_t>(RECORD_BUFFER + count);
  const std::uint8_t covered = peek_byte(end);
  for (std::uint16_t at = end; at > RECORD_BUFFER; --at) poke_byte(at, peek_byte(at - 1));
  set_field(RECORD_LENGTH, 1);
  set_field(RANDOM_RECORD, static_cast<std::uint16_t>(offset));
  set_field(RANDOM_RECORD + 2, static_cast<std::uint16_t>(offset >> 16));
  const int written = record_call(0x28, RECORD_BUFFER + 1, count);
  set_field(RECORD_LENGTH, FCB_RECORD_SIZE);
  for (std::uint16_t at = RECORD_BUFFER; at < end; ++at) poke_byte(at, peek_byte(at + 1));
  poke_byte(end, covered);
  return written;
}

std::uint32_t DosRecordCalls::record_number() {
  return static_cast<std::uint32_t>(field(CURRENT_BLOCK)) * 128 + peek_byte(CONTROL_BLOCK + CURRENT_RECORD);
}

void DosRecordCalls::set_record_number(std::uint32_t record) {
  set_field(CURRENT_BLOCK, static_cast<std::uint16_t>(record / 128));
  poke_byte(CONTROL_BLOCK + CURRENT_RECORD, static_cast<std::uint8_t>(record % 128));
}

std::uint32_t DosRecordCalls::file_size() {
  return field(FILE_SIZE) | static_cast<std::uint32_t>(field(FILE_SIZE + 2)) << 16;
}

void DosRecordCalls::buffer_read(std::size_t offset, void* destination, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(destination);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = peek_byte(static_cast<std::uint16_t>(RECORD_BUFFER + offset + i));
}

void DosRecordCalls::buffer_write(std::size_t offset, const void* source, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  for (std::size_t i = 0; i < count; ++i) poke_byte(static_cast<std::uint16_t>(RECORD_BUFFER + offset + i), bytes[i]);
}

}  // namespace velmo
