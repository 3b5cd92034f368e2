/*
 * Reads a process's memory and descriptor figures from /proc and judges whether a series of them
 * grew. An entry that cannot be opened gives -1, or "?" for the program's path, instead of an
 * exception.
 */
#include "soak_usage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace velmo::bench {

namespace {

std::string proc_path(pid_t pid, const char* entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

long rss_kb(pid_t pid) {
  std::ifstream status(proc_path(pid, "status"));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

long open_fds(pid_t pid) {
  std::error_code error;
  long count = 0;
  for (std::filesystem::directory_iterator it(proc_path(pid, "fd"), error), end; !error && it != end;
       it.increment(error))
    ++count;
  // An error midway discards the partial count, which would look like a drop.
  return error ? -1 : count;
}

// The range must not be empty; the size check in judge_flatness() sees to that.
long max_of(std::vector<long>::const_iterator first, std::vector<long>::const_iterator last) {
  return *std::max_element(first, last);
}

}  // namespace

UsageSample read_usage(pid_t pid) {
  UsageSample sample;
  sample.rss_kb = rss_kb(pid);
  sample.fds = open_fds(pid);
  return sample;
}

std::string program_of(pid_t pid) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink(proc_path(pid, "exe"), error);
  return error ? "?" : program.string();
}

Flatness judge_flatness(const std::vector<long>& values, long margin) {
  Flatness result;
  result.margin = margin;
  const std::size_t warm_up = std::max<std::size_t>(1, values.size() / 10);
  // Six values after the warm-up make thirds of at least two. 7 samples: 1 skipped, thirds of 2.
  // 300 samples: 30 skipped, thirds of 90.
  if (values.size() < warm_up + 6) return result;
  const auto first = values.begin() + static_cast<long>(warm_up);
  const long third = static_cast<long>(values.end() - first) / 3;
  result.first_max = max_of(first, first + third);
  result.last_max = max_of(values.end() - third, values.end());
  result.judged = true;
  return result;
}

}  // namespace velmo::bench
