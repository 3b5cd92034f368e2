/*
 * Sits between the code under test and another store and asks fault_for, once per operation,
 * whether this call is to fail. Without a fault the call goes on to inner_ unchanged. With one,
 * inner_ is left alone, except that a write may first put down part of its bytes and a close still
 * closes. find_next and abandon pass straight through, neither counted nor failed.
 */
#include "support/faulty_file_store.h"

#include <algorithm>

namespace velmo::testing {

StoreFault* FaultyFileStore::fault_for(StoreCall call, const OpenMode* mode) {
  ++calls_[static_cast<std::size_t>(call)];
  // The total is already at least 1 when compared, so an nth_call_ of 0 matches nothing. This
  // fault comes before the listed ones and uses up none of their skips or times.
  if (++total_calls_ == nth_call_) {
    nth_fault_ = StoreFault{call, nth_error_};
    nth_fault_.half = true;
    failed_kind_ = call;
    ++failures_;
    return &nth_fault_;
  }
  for (StoreFault& fault : faults_) {
    // A count of 0 is spent; -1 is never lowered and so lasts.
    if (fault.call != call || fault.times == 0) continue;
    if (fault.mode_given && (mode == nullptr || *mode != fault.only_mode)) continue;
    // With skip 2 and times 1 the third matching call fails. A skipped fault still lets a later
    // one in the list fail this call.
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    if (fault.times > 0) --fault.times;
    ++failures_;
    return &fault;
  }
  return nullptr;
}

HostResult FaultyFileStore::open(const char* name, OpenMode mode) {
  if (StoreFault* fault = fault_for(StoreCall::Open, &mode)) return {0, fault->error};
  return inner_.open(name, mode);
}

HostResult FaultyFileStore::read(char* destination, std::size_t count) {
  if (StoreFault* fault = fault_for(StoreCall::Read)) return {0, fault->error};
  return inner_.read(destination, count);
}

HostResult FaultyFileStore::seek(std::uint64_t position) {
  if (StoreFault* fault = fault_for(StoreCall::Seek)) return {0, fault->error};
  return inner_.seek(position);
}

HostResult FaultyFileStore::write(const char* source, std::size_t count) {
  StoreFault* fault = fault_for(StoreCall::Write);
  if (fault == nullptr) return inner_.write(source, count);
  HostResult written{0, fault->error};
  // Half of 7 bytes is 3. The result then carries both the error and the count that reached
  // inner_.
  const std::size_t partial = fault->half ? count / 2 : fault->partial;
  if (partial > 0) written.value = inner_.write(source, std::min(count, partial)).value;
  return written;
}

HostResult FaultyFileStore::truncate(std::uint64_t length) {
  if (StoreFault* fault = fault_for(StoreCall::Truncate)) return {0, fault->error};
  return inner_.truncate(length);
}

HostResult FaultyFileStore::size() {
  if (StoreFault* fault = fault_for(StoreCall::Size)) return {0, fault->error};
  return inner_.size();
}

HostResult FaultyFileStore::sync() {
  if (StoreFault* fault = fault_for(StoreCall::Sync)) return {0, fault->error};
  return inner_.sync();
}

// As on the host, a close that fails has closed the file all the same.
HostResult FaultyFileStore::close() {
  StoreFault* fault = fault_for(StoreCall::Close);
  HostResult closed = inner_.close();
  return fault != nullptr ? HostResult{0, fault->error} : closed;
}

HostResult FaultyFileStore::commit() {
  if (StoreFault* fault = fault_for(StoreCall::Commit)) return {0, fault->error};
  return inner_.commit();
}

HostResult FaultyFileStore::identify(const char* name, FileIdentity& identity) {
  if (StoreFault* fault = fault_for(StoreCall::Identify)) return {0, fault->error};
  return inner_.identify(name, identity);
}

HostResult FaultyFileStore::find_first(const char* pattern, SearchScope scope, FoundFile& found) {
  if (StoreFault* fault = fault_for(StoreCall::Find)) return {0, fault->error};
  return inner_.find_first(pattern, scope, found);
}

HostResult FaultyFileStore::find_next(FoundFile& found) { return inner_.find_next(found); }

}  // namespace velmo::testing
