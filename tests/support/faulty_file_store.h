// A store that passes every call on to another one, failing the calls it was
// told to fail: for tests of what a failing disk does to each command.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "io/file_store.h"

namespace velmo::testing {

enum class StoreCall { Open, Read, Seek, Write, Truncate, Size, Sync, Close, Commit, Find, Identify, COUNT };

struct StoreFault {
  StoreCall call = StoreCall::Write;
  FileError error = FileError::None;  // what the failed call reports
  int skip = 0;        // calls of that kind that succeed first
  int times = 1;       // failing calls, then the fault is spent (-1: every one)
  std::size_t partial = 0;  // a failing write first writes this many bytes
  OpenMode only_mode = OpenMode::Existing;  // for Open: the mode it fails, when mode_given
  bool mode_given = false;
  bool half = false;  // a failing write first writes half its bytes
};

class FaultyFileStore final : public FileStore {
 public:
  explicit FaultyFileStore(FileStore& inner) : inner_(inner) {}

  void add(StoreFault fault) { faults_.push_back(fault); }
  // The nth call of any kind (counted from 1) fails with error; a write that
  // fails so first writes half its bytes.
  void fail_call(int n, FileError error) {
    nth_call_ = n;
    nth_error_ = error;
  }
  // Calls of every kind so far, and the kind of the one that fail_call failed.
  int total_calls() const { return total_calls_; }
  StoreCall failed_kind() const { return failed_kind_; }
  // Calls of a kind passed on or failed so far.
  int calls(StoreCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  int failures() const { return failures_; }

  HostResult open(const char* name, OpenMode mode) override;
  HostResult read(char* destination, std::size_t count) override;
  HostResult seek(std::uint64_t position) override;
  HostResult write(const char* source, std::size_t count) override;
  HostResult truncate(std::uint64_t length) override;
  HostResult size() override;
  HostResult sync() override;
  HostResult close() override;
  HostResult commit() override;
  void abandon() override { inner_.abandon(); }
  HostResult identify(const char* name, FileIdentity& identity) override;
  HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) override;
  HostResult find_next(FoundFile& found) override;

 private:
  // The fault that fails this call, or null.
  StoreFault* fault_for(StoreCall call, const OpenMode* mode = nullptr);

  FileStore& inner_;
  std::vector<StoreFault> faults_;
  std::array<int, static_cast<std::size_t>(StoreCall::COUNT)> calls_{};
  int failures_ = 0;
  int total_calls_ = 0;
  int nth_call_ = 0;
  StoreFault nth_fault_;
  FileError nth_error_ = FileError::None;
  StoreCall failed_kind_ = StoreCall::COUNT;
};

}  // namespace velmo::testing
