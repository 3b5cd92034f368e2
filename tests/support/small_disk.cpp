#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "host/unix/unique_fd.h"

namespace velmo::testing {

namespace {

// Mounts made in a namespace of the test's own go with the test process, also
// when it dies half way. Where that cannot be had (threads already running),
// the mount is made where we stand and the destructor takes it away.
void private_mounts_once() {
  static const bool done = [] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  (void)done;
}

}  // namespace

SmallDisk::SmallDisk(std::string where, std::size_t bytes) : where_(std::move(where)) {
  if (::geteuid() != 0) return;
  private_mounts_once();
  std::filesystem::create_directories(where_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = ::mount("velmo-test", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) (void)::umount2(where_.c_str(), MNT_DETACH);
}

void SmallDisk::fill_with(const std::string& file) const {
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.valid()) throw std::runtime_error("cannot make " + file);
  // Large pieces first, then single bytes for the last part of a page.
  const std::vector<char> zeros(4096, '\0');
  for (std::size_t piece : {zeros.size(), std::size_t{1}}) {
    ssize_t written = 0;
    while ((written = ::write(fd.get(), zeros.data(), piece)) > 0) {
    }
    if (written < 0 && errno != ENOSPC)
      throw std::runtime_error("filling " + file + " did not end on a full disk");
  }
}

}  // namespace velmo::testing
