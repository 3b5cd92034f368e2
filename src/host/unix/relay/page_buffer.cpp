/*
 * Holds bytes in mapped memory whose touched pages can be given back while the mapping stays.
 * PageBuffer fills from the front; TailBuffer fills one and then overwrites its oldest bytes in a
 * circle, until contents() puts them in order. Neither takes a lock, so callers must keep threads
 * apart.
 */
#include "host/unix/relay/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "host/unix/platform/platform.h"

namespace velmo {

PageBuffer::PageBuffer(std::size_t capacity) : capacity_(capacity) {
  void* pages = platform::map_pages(capacity);
  if (pages == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(pages);
}

PageBuffer::~PageBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

void PageBuffer::append(const char* bytes, std::size_t count) {
  std::memcpy(data_ + size_, bytes, count);
  resize(size_ + count);
}

void PageBuffer::release() {
  size_ = 0;
  if (high_water_ == 0) return;
  // Goes by high_water_, not the size, because clear() empties the buffer but leaves its pages
  // touched.
  platform::release_pages(data_, high_water_);
  high_water_ = 0;
}

void PageBuffer::swap(PageBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  std::swap(size_, other.size_);
  // The mark belongs to the pages and has to travel with them, or release() would miss some.
  std::swap(high_water_, other.high_water_);
}

void TailBuffer::append(const char* bytes, std::size_t count) {
  const std::size_t capacity = ring_.capacity();
  if (count >= capacity) {
    cut_ = cut_ || count > capacity || ring_.size() > 0;
    ring_.clear();
    ring_.append(bytes + count - capacity, capacity);
    start_ = 0;
    return;
  }
  if (ring_.room() >= count) {  // still filling: the oldest byte is at 0
    ring_.append(bytes, count);
    return;
  }
  // Full (or about to be): overwrite the oldest bytes in a circle.
  std::size_t fill = ring_.room();
  ring_.append(bytes, fill);
  bytes += fill;
  count -= fill;
  cut_ = true;
  while (count > 0) {
    // With capacity 10, start_ 8 and 5 bytes, 2 go in at 8 and 3 at 0, leaving start_ at 3.
    std::size_t step = std::min(count, capacity - start_);
    std::memcpy(ring_.data() + start_, bytes, step);
    start_ = (start_ + step) % capacity;
    bytes += step;
    count -= step;
  }
}

std::string_view TailBuffer::contents() {
  if (start_ != 0) {
    // start_ leaves 0 only once the ring is full, so rotating all of it is right.
    std::rotate(ring_.data(), ring_.data() + start_, ring_.data() + ring_.size());
    start_ = 0;
  }
  return ring_.view();
}

void TailBuffer::clear() {
  ring_.clear();
  start_ = 0;
  cut_ = false;
}

void TailBuffer::release() {
  clear();
  ring_.release();
}

}  // namespace velmo
