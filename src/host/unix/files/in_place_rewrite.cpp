#include "host/unix/files/in_place_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

int last_error() { return errno != 0 ? errno : EIO; }

}  // namespace

int InPlaceRewrite::check_reservable(int fd) {
#ifdef FALLOC_FL_KEEP_SIZE
  // A byte the file already has, or one past its end that the size does not
  // take in: either way nothing that can be read changes.
  for (;;) {
    ++calls_;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1) == 0) return 0;
    if (errno == EINTR) continue;
    // Room short already is a full disk, which the rewrite reports itself.
    if (errno == ENOSPC || errno == EDQUOT) return 0;
    return last_error();
  }
#else
  (void)fd;
  return 0;  // posix_fallocate, which the C library carries out itself where it must
#endif
}

void InPlaceRewrite::start(int fd) {
  fd_ = fd;
  contents_.clear();
  position_ = 0;
  old_contents_.clear();
  applied_ = false;
}

int InPlaceRewrite::read(char* destination, std::size_t count, std::size_t& delivered) {
  delivered = 0;
  if (position_ >= contents_.size()) return 0;
  delivered = std::min<std::size_t>(count, contents_.size() - position_);
  std::memcpy(destination, contents_.data() + position_, delivered);
  position_ += delivered;
  return 0;
}

int InPlaceRewrite::write(const char* source, std::size_t count) {
  if (position_ > MOST_BYTES || count > MOST_BYTES - position_) return EFBIG;
  const std::size_t end = static_cast<std::size_t>(position_) + count;
  if (contents_.size() < end) contents_.resize(end, '\0');
  std::memcpy(contents_.data() + position_, source, count);
  position_ = end;
  applied_ = false;
  return 0;
}

int InPlaceRewrite::truncate(std::uint64_t length) {
  if (length > MOST_BYTES) return EFBIG;
  contents_.resize(static_cast<std::size_t>(length), '\0');
  applied_ = false;
  return 0;
}

int InPlaceRewrite::reserve(std::uint64_t length) {
  if (length == 0) return 0;
  for (;;) {
    ++calls_;
#ifdef FALLOC_FL_KEEP_SIZE
    const int error = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0 ? 0 : errno;
#else
    const int error = ::posix_fallocate(fd_, 0, static_cast<off_t>(length));
#endif
    if (error != EINTR) return error;
  }
}

namespace {

// Until all `count` bytes have gone: a short transfer goes on from where it
// stopped, an interrupted one starts again, one that moves nothing ends it.
template <typename Transfer>
int transfer_all(std::size_t count, int nothing_moved, std::uint64_t& calls, Transfer transfer) {
  std::size_t done = 0;
  while (done < count) {
    ++calls;
    const ssize_t n = transfer(done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return nothing_moved;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int InPlaceRewrite::pread_all(char* destination, std::size_t count, std::uint64_t offset) {
  // Shorter than fstat said: someone else is changing it.
  return transfer_all(count, EIO, calls_, [&](std::size_t done) {
    return ::pread(fd_, destination + done, count - done, static_cast<off_t>(offset + done));
  });
}

int InPlaceRewrite::pwrite_all(const char* source, std::size_t count, std::uint64_t offset) {
  return transfer_all(count, ENOSPC, calls_, [&](std::size_t done) {
    return ::pwrite(fd_, source + done, count - done, static_cast<off_t>(offset + done));
  });
}

int InPlaceRewrite::cut_to(std::uint64_t length) {
  ++calls_;
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : last_error();
}

int InPlaceRewrite::sync_file() {
  ++calls_;
  return ::fsync(fd_) == 0 ? 0 : last_error();
}

int InPlaceRewrite::apply() {
  if (applied_) return 0;
  struct stat st;
  ++calls_;
  if (::fstat(fd_, &st) != 0) return last_error();
  const auto old_length = static_cast<std::uint64_t>(st.st_size);
  if (old_length > MOST_BYTES) return EFBIG;  // too large to be put back
  const std::uint64_t new_length = contents_.size();
  // Past the limit a write would stop part way, and the signal that comes
  // with it could end velmo there: refused before anything is written.
  struct rlimit limit;
  ++calls_;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      new_length > limit.rlim_cur)
    return EFBIG;

  old_contents_.resize(static_cast<std::size_t>(old_length));
  if (int error = pread_all(old_contents_.data(), old_contents_.size(), 0)) return error;
  const std::size_t head = static_cast<std::size_t>(std::min(old_length, new_length));
  int error = reserve(new_length);
  if (error == 0) error = pwrite_all(contents_.data() + head, contents_.size() - head, head);
  if (error != 0) {
    (void)cut_to(old_length);  // gives back what was reserved or written beyond the old end
    return error;
  }
  error = pwrite_all(contents_.data(), head, 0);
  if (error == 0 && new_length < old_length) error = cut_to(new_length);
  if (error == 0) error = sync_file();
  if (error != 0) {
    applied_ = true;
    roll_back();
    return error;
  }
  applied_ = true;
  return 0;
}

void InPlaceRewrite::roll_back() {
  if (!applied_) return;
  applied_ = false;
  (void)pwrite_all(old_contents_.data(), old_contents_.size(), 0);
  (void)cut_to(old_contents_.size());
  (void)sync_file();
}

void InPlaceRewrite::finish() {
  fd_ = -1;
  contents_.clear();
  old_contents_.clear();
  applied_ = false;
}

}  // namespace velmo
