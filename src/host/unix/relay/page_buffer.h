// Fixed room for COMMAND's output in pages of their own, so that what a flood
// touched goes back to the system once it is over (release), and never more
// than the room asked for is ever in memory. Untouched pages cost nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmo {

class PageBuffer {
 public:
  explicit PageBuffer(std::size_t capacity);
  ~PageBuffer();
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t room() const { return capacity_ - size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_, size_}; }

  // At most room() bytes.
  void append(const char* bytes, std::size_t count);
  void resize(std::size_t size) {
    size_ = size;
    if (size > high_water_) high_water_ = size;
  }
  void clear() { size_ = 0; }
  // Empties it and hands the pages it touched back to the system.
  void release();
  // Whether it has held more than a few pages since the last release: a key's
  // echo is not worth a release (nor the wake-up that does it), a flood is.
  bool worth_releasing() const { return high_water_ > RELEASE_ABOVE; }
  static constexpr std::size_t RELEASE_ABOVE = 32 * 1024;

  void swap(PageBuffer& other) noexcept;

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t high_water_ = 0;  // the most it has held since the last release
};

// The most recent `capacity` bytes of what was appended, in that room alone.
class TailBuffer {
 public:
  explicit TailBuffer(std::size_t capacity) : ring_(capacity) {}

  void append(const char* bytes, std::size_t count);
  // Whether older bytes were dropped since the last clear.
  bool cut() const { return cut_; }
  // What is kept, oldest first; put in order in place, without a copy.
  std::string_view contents();
  void clear();
  void release();

 private:
  PageBuffer ring_;
  std::size_t start_ = 0;  // the oldest byte, once the ring has filled
  bool cut_ = false;
};

}  // namespace velmo
