/*
 * Keeps a stream position for the one open file and maps it onto host calls, with a single buffer
 * serving both read-ahead and the gathered writes of a replacement. The stream position and the
 * host's own are tracked apart, and the host is moved only when a transfer needs it. Reads fill
 * the buffer; writes to a replacement collect there until it is full, while other writes go
 * straight to the host. An operation that needs the buffer for something else flushes it first.
 * Closing a replacement flushes, syncs, closes and commits in that order, and a failure on the way
 * abandons it.
 */
#include "io/list_file.h"

#include <algorithm>
#include <cstring>

#include "io/device_errors.h"
#include "io/dos_path.h"
#include "io/file_store.h"

namespace velmo {

namespace {

// A newly opened file stands at its start, so the host position counts as known at 0 and the first
// transfer there needs no seek. The drive is left alone; open_file sets it afterwards.
void forget_file(FileAccess& f) {
  f.open_file_count = 0;
  f.replacing = false;
  f.position = f.host_position = 0;
  f.host_position_known = true;
  f.buffer_start = 0;
  f.buffer_length = 0;
  f.buffer_dirty = false;
}

bool retry_wanted(const FileChannel& c, const HostResult& result, bool during_transfer) {
  return retry_after_failure(c.errors, c.access.drive, result.error, during_transfer);
}

// Repeats the call unchanged until it succeeds, the user aborts or the failure is no device error.
// It therefore suits only calls that can be repeated whole; write_all, which may be partly done,
// has its own loop.
template <class Call>
HostResult with_retry(const FileChannel& c, bool during_transfer, Call&& call) {
  for (;;) {
    HostResult result = call();
    if (result.ok() || !retry_wanted(c, result, during_transfer)) return result;
  }
}

// Reading ahead leaves the host beyond the stream: after 73 bytes taken from a buffer of 8192,
// position is 73 and host_position 8192, so a write there has to seek back first.
bool seek_host(const FileChannel& c, FileOffset position) {
  FileAccess& f = c.access;
  if (f.host_position_known && f.host_position == position) return true;
  HostResult moved = with_retry(c, true, [&] { return c.files->seek(position); });
  f.host_position_known = moved.ok();
  if (moved.ok()) f.host_position = position;
  return moved.ok();
}

// Hands bytes to the host at its current position; a retried call goes on
// with the bytes not yet written.
bool write_all(const FileChannel& c, const char* source, std::size_t count) {
  FileAccess& f = c.access;
  std::size_t done = 0;
  for (;;) {
    HostResult result = c.files->write(source + done, count - done);
    // Progress counts even when the call failed: if 40 of 73 bytes went out before a device fault,
    // Retry sends the remaining 33 from source + 40.
    done += static_cast<std::size_t>(std::max<FileCount>(result.value, 0));
    f.host_position += static_cast<FileOffset>(std::max<FileCount>(result.value, 0));
    if (result.ok() && done >= count) return true;
    if (!result.ok() && !retry_wanted(c, result, true)) return false;
  }
}

// While the buffer is dirty, position equals buffer_start + buffer_length, so after a flush the
// next gathered byte belongs at position, which becomes the new buffer_start.
bool flush_buffer(const FileChannel& c) {
  FileAccess& f = c.access;
  if (!f.buffer_dirty) return true;
  const bool written = seek_host(c, f.buffer_start) && write_all(c, f.buffer.data(), f.buffer_length);
  // A write that broke off may have left the host anywhere, so the next transfer must seek afresh.
  if (!written) f.host_position_known = false;
  f.buffer_dirty = false;
  f.buffer_length = 0;
  f.buffer_start = f.position;
  return written;
}

int open_file(const FileChannel& c, const char* name, OpenMode mode) {
  FileAccess& f = c.access;
  // Refused before any state is touched, so the file already open goes on undisturbed.
  if (f.open_file_count != 0) return 1;
  ErrorHandlerScope operation(c.errors);
  if (c.files == nullptr) return 1;
  forget_file(f);
  // Must be set before the open call, because a failure of that call already names the drive in
  // the box.
  f.drive = title_drive(name);
  HostResult opened = with_retry(c, false, [&] { return c.files->open(name, mode); });
  if (!opened.ok()) return 1;
  f.open_file_count = 1;
  f.replacing = mode == OpenMode::Replace;
  return 0;
}

int write_buffered(const FileChannel& c, const char* source, std::size_t count) {
  FileAccess& f = c.access;
  // A clean buffer may still hold bytes read ahead; gathering starts over at the stream position.
  if (!f.buffer_dirty) {
    f.buffer_start = f.position;
    f.buffer_length = 0;
  }
  while (count > 0) {
    if (f.buffer_length == f.buffer.size() && !flush_buffer(c)) return -1;
    const std::size_t piece = std::min(count, f.buffer.size() - f.buffer_length);
    std::memcpy(f.buffer.data() + f.buffer_length, source, piece);
    f.buffer_length += piece;
    f.buffer_dirty = true;
    f.position += piece;
    source += piece;
    count -= piece;
  }
  return 0;
}

// The stream position moves only when all bytes are written; after a failure it still marks where
// the write began.
int write_through(const FileChannel& c, const char* source, std::size_t count) {
  FileAccess& f = c.access;
  f.buffer_length = 0;  // what was read ahead may be overwritten now
  if (!seek_host(c, f.position) || !write_all(c, source, count)) {
    f.host_position_known = false;
    return -1;
  }
  f.position += count;
  return 0;
}

}  // namespace

int file_open(const FileChannel& c, const char* name) { return open_file(c, name, OpenMode::Existing); }
int file_create(const FileChannel& c, const char* name) { return open_file(c, name, OpenMode::Create); }
int file_create_for_append(const FileChannel& c, const char* name) {
  return open_file(c, name, OpenMode::CreateForAppend);
}
int file_replace(const FileChannel& c, const char* name) { return open_file(c, name, OpenMode::Replace); }

int file_read(const FileChannel& c, char* destination, std::uint16_t count) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return -1;
  ErrorHandlerScope operation(c.errors);
  // Reading refills the same buffer, so gathered writes must reach the host before it is
  // overwritten.
  if (!flush_buffer(c)) return -1;
  if (destination == nullptr) {
    f.position += count;
    return count;
  }
  std::size_t delivered = 0;
  while (delivered < count) {
    // A request may span two fills: with 8192 bytes buffered from 0, 73 bytes at position 8190
    // take 2 from the buffer, then 71 after a refill at 8192.
    const bool buffered = f.position >= f.buffer_start && f.position < f.buffer_start + f.buffer_length;
    if (buffered) {
      const std::size_t offset = f.position - f.buffer_start;
      const std::size_t piece = std::min<std::size_t>(count - delivered, f.buffer_length - offset);
      std::memcpy(destination + delivered, f.buffer.data() + offset, piece);
      delivered += piece;
      f.position += piece;
      continue;
    }
    if (!seek_host(c, f.position)) return -1;
    HostResult read = with_retry(c, true, [&] { return c.files->read(f.buffer.data(), f.buffer.size()); });
    f.buffer_start = f.position;
    f.buffer_length = 0;
    // The buffer was marked empty just above, so whatever a failed read left in it is never
    // delivered.
    if (!read.ok()) {
      f.host_position_known = false;
      return -1;
    }
    f.buffer_length = static_cast<std::size_t>(read.value);
    f.host_position += f.buffer_length;
    if (f.buffer_length == 0) break;  // the end of the file
  }
  return static_cast<int>(delivered);
}

int file_write(const FileChannel& c, const char* source, std::uint16_t count) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return -1;
  ErrorHandlerScope operation(c.errors);
  // Both paths write at the stream position; a gathered write may report success before its bytes
  // have reached the host, and their failure then shows at a later flush.
  return f.replacing ? write_buffered(c, source, count) : write_through(c, source, count);
}

int file_append(const FileChannel& c, const char* source, std::uint16_t count) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return -1;
  ErrorHandlerScope operation(c.errors);
  // A replacement is still being built up, so its appended bytes simply join the gathered ones at
  // the stream position.
  if (f.replacing) return write_buffered(c, source, count);
  if (!flush_buffer(c)) return -1;
  // Whole or not at all, so a retry after the error box appends it once.
  f.buffer_length = 0;
  // The store finds the end for itself and may move the host position doing so. The stream
  // position is not advanced here; file_seek_end brings it to the new end.
  f.host_position_known = false;
  if (!with_retry(c, true, [&] { return c.files->append(source, count); }).ok()) return -1;
  return 0;
}

int file_seek_end(const FileChannel& c) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return -1;
  ErrorHandlerScope operation(c.errors);
  if (!flush_buffer(c)) return -1;
  const HostResult length = with_retry(c, true, [&] { return c.files->size(); });
  if (!length.ok()) return -1;
  // Only the stream position changes; the host is moved by the next transfer that needs it.
  f.position = static_cast<FileOffset>(length.value);
  return 0;
}

int file_close(const FileChannel& c) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return 0;
  ErrorHandlerScope operation(c.errors);
  bool closed = flush_buffer(c);
  // The old file may give way only to data already on the device, so sync comes before commit and
  // any earlier failure skips both.
  if (closed && f.replacing) closed = with_retry(c, true, [&] { return c.files->sync(); }).ok();
  // The descriptor is gone once close has been called, so its failure is
  // final and not put to the user for a retry.
  if (!c.files->close().ok()) closed = false;
  if (closed && f.replacing) closed = with_retry(c, false, [&] { return c.files->commit(); }).ok();
  // The state is forgotten on failure too, so another file can be opened whatever the result.
  if (!closed) c.files->abandon();
  forget_file(f);
  return closed ? 0 : 1;
}

// Gathered bytes are dropped unwritten and the box is never raised, which lets a caller clean up
// after a failure without a further question.
void file_discard(const FileChannel& c) {
  FileAccess& f = c.access;
  if (f.open_file_count == 0) return;
  c.files->abandon();
  forget_file(f);
}

}  // namespace velmo
