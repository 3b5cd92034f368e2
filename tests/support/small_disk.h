// A small tmpfs for the tests of a full disk, mounted on a directory for the
// life of the object. Mounting takes root; where it is not permitted,
// mounted() is false and the test skips its case.
#pragma once

#include <cstddef>
#include <string>

namespace velmo::testing {

class SmallDisk {
 public:
  SmallDisk(std::string where, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return where_; }
  // Writes the file until the disk has no room left for a single byte.
  void fill_with(const std::string& file) const;

 private:
  std::string where_;
  bool mounted_ = false;
};

}  // namespace velmo::testing
