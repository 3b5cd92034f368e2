#include "io/list_file.h"

#include <algorithm>
#include <cstring>

#include "editor/popup.h"
#include "io/device_errors.h"
#include "io/dos_path.h"
#include "io/file_store.h"
#include "resident/error_box.h"

namespace velmo {

namespace {

// The error box in force for exactly one operation.
class FileOperation {
 public:
  explicit FileOperation(Popup& p) : p_(p) { install_error_handler(p_); }
  ~FileOperation() { remove_error_handler(p_); }
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;

 private:
  Popup& p_;
};

FileAccess& access_of(Popup& p) { return p.v.file_access; }

void forget_file(FileAccess& f) {
  f.open_file_count = 0;
  f.replacing = false;
  f.position = f.host_position = 0;
  f.host_position_known = true;
  f.buffer_start = 0;
  f.buffer_length = 0;
  f.buffer_dirty = false;
}

bool retry_wanted(Popup& p, const HostResult& result, bool during_transfer) {
  return retry_after_failure(p, access_of(p).drive, result.error, during_transfer);
}

template <class Call>
HostResult with_retry(Popup& p, bool during_transfer, Call&& call) {
  for (;;) {
    HostResult result = call();
    if (result.ok() || !retry_wanted(p, result, during_transfer)) return result;
  }
}

bool seek_host(Popup& p, std::uint64_t position) {
  FileAccess& f = access_of(p);
  if (f.host_position_known && f.host_position == position) return true;
  HostResult moved = with_retry(p, true, [&] { return p.files->seek(position); });
  f.host_position_known = moved.ok();
  if (moved.ok()) f.host_position = position;
  return moved.ok();
}

// Hands bytes to the host at its current position; a retried call goes on
// with the bytes not yet written.
bool write_all(Popup& p, const char* source, std::size_t count) {
  FileAccess& f = access_of(p);
  std::size_t done = 0;
  for (;;) {
    HostResult result = p.files->write(source + done, count - done);
    done += static_cast<std::size_t>(std::max<std::int64_t>(result.value, 0));
    f.host_position += static_cast<std::uint64_t>(std::max<std::int64_t>(result.value, 0));
    if (result.ok() && done >= count) return true;
    if (!result.ok() && !retry_wanted(p, result, true)) return false;
  }
}

bool flush_buffer(Popup& p) {
  FileAccess& f = access_of(p);
  if (!f.buffer_dirty) return true;
  const bool written = seek_host(p, f.buffer_start) && write_all(p, f.buffer.data(), f.buffer_length);
  if (!written) f.host_position_known = false;
  f.buffer_dirty = false;
  f.buffer_length = 0;
  f.buffer_start = f.position;
  return written;
}

int open_file(Popup& p, const char* name, OpenMode mode) {
  FileAccess& f = access_of(p);
  if (f.open_file_count != 0) return 1;
  FileOperation operation(p);
  if (p.files == nullptr) return 1;
  forget_file(f);
  f.drive = title_drive(name);
  HostResult opened = with_retry(p, false, [&] { return p.files->open(name, mode); });
  if (!opened.ok()) return 1;
  f.open_file_count = 1;
  f.replacing = mode == OpenMode::Replace;
  return 0;
}

int write_buffered(Popup& p, const char* source, std::size_t count) {
  FileAccess& f = access_of(p);
  if (!f.buffer_dirty) {
    f.buffer_start = f.position;
    f.buffer_length = 0;
  }
  while (count > 0) {
    if (f.buffer_length == f.buffer.size() && !flush_buffer(p)) return -1;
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

int write_through(Popup& p, const char* source, std::size_t count) {
  FileAccess& f = access_of(p);
  f.buffer_length = 0;  // what was read ahead may be overwritten now
  if (!seek_host(p, f.position) || !write_all(p, source, count)) {
    f.host_position_known = false;
    return -1;
  }
  f.position += count;
  return 0;
}

}  // namespace

int file_open(Popup& p, const char* name) { return open_file(p, name, OpenMode::Existing); }
int file_create(Popup& p, const char* name) { return open_file(p, name, OpenMode::Create); }
int file_replace(Popup& p, const char* name) { return open_file(p, name, OpenMode::Replace); }

int file_read(Popup& p, char* destination, std::uint16_t count) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return -1;
  FileOperation operation(p);
  if (!flush_buffer(p)) return -1;
  if (destination == nullptr) {
    f.position += count;
    return count;
  }
  std::size_t delivered = 0;
  while (delivered < count) {
    const bool buffered = f.position >= f.buffer_start && f.position < f.buffer_start + f.buffer_length;
    if (buffered) {
      const std::size_t offset = f.position - f.buffer_start;
      const std::size_t piece = std::min<std::size_t>(count - delivered, f.buffer_length - offset);
      std::memcpy(destination + delivered, f.buffer.data() + offset, piece);
      delivered += piece;
      f.position += piece;
      continue;
    }
    if (!seek_host(p, f.position)) return -1;
    HostResult read = with_retry(p, true, [&] { return p.files->read(f.buffer.data(), f.buffer.size()); });
    f.buffer_start = f.position;
    f.buffer_length = 0;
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

int file_write(Popup& p, const char* source, std::uint16_t count) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return -1;
  FileOperation operation(p);
  return f.replacing ? write_buffered(p, source, count) : write_through(p, source, count);
}

int file_append(Popup& p, const char* source, std::uint16_t count) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return -1;
  FileOperation operation(p);
  if (f.replacing) return write_buffered(p, source, count);
  const std::uint64_t end = f.position;
  if (write_through(p, source, count) == 0) return 0;
  // After an Abort the flag keeps this from asking again: the append has
  // failed already, and the file goes back as far as the host lets it.
  with_retry(p, true, [&] { return p.files->truncate(end); });
  f.position = end;
  return -1;
}

int file_seek_end(Popup& p) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return -1;
  FileOperation operation(p);
  if (!flush_buffer(p)) return -1;
  const HostResult length = with_retry(p, true, [&] { return p.files->size(); });
  if (!length.ok()) return -1;
  f.position = static_cast<std::uint64_t>(length.value);
  return 0;
}

int file_close(Popup& p) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return 0;
  FileOperation operation(p);
  bool closed = flush_buffer(p);
  if (closed && f.replacing) closed = with_retry(p, true, [&] { return p.files->sync(); }).ok();
  // The descriptor is gone once close has been called, so its failure is
  // final and not put to the user for a retry.
  if (!p.files->close().ok()) closed = false;
  if (closed && f.replacing) closed = with_retry(p, false, [&] { return p.files->commit(); }).ok();
  if (!closed) p.files->abandon();
  forget_file(f);
  return closed ? 0 : 1;
}

void file_discard(Popup& p) {
  FileAccess& f = access_of(p);
  if (f.open_file_count == 0) return;
  p.files->abandon();
  forget_file(f);
}

}  // namespace velmo
