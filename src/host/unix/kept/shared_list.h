// The one list of a user and hotkey, as one resident copy holds it: taken from
// the kept state before this copy's pop-up or the shell's request uses it, and
// put back, whole, when that is done. Between those, the state in memory is
// only this copy's latest look at the list; the file is the list.
//
// Where the state directory cannot be used, the copy keeps a list of its own
// in memory, as the design's resident copy does.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "editor/velmo_state.h"
#include "host/unix/kept/kept_store.h"

namespace velmo {

class SharedList {
 public:
  SharedList(VelmoState& state, const KeptPlace& place);

  bool kept() const { return store_.usable(); }
  KeptStore& store() { return store_; }

  // At the start of a resident copy: marks it running, and when no other copy
  // with its hotkey runs, brings back a kept list with unsaved changes or
  // else keeps this copy's fresh state as the list. The line to show, "" for none.
  std::string start(std::time_t now);

  // The list into the state in memory, for this copy alone until it is put
  // back or let go; false while another process holds it.
  bool take();
  // What the state in memory now holds becomes the list, and it is let go.
  // The line saying why it could not be kept, "" when it was.
  std::string put_back(std::time_t now);
  // Let go unchanged: the list stays as it was on disk.
  void let_go();
  // The process whose pop-up holds the list, if it said so.
  std::optional<pid_t> holder() const { return store_.holder(); }
  // What the last take found wrong with the kept file, once; "" for nothing.
  std::string take_notice();

 private:
  void load();
  void adopt();

  VelmoState& state_;
  KeptStore store_;
  std::unique_ptr<KeptState> kept_ = std::make_unique<KeptState>();
  std::string notice_;
};

// "2 Jan 2027 17:30", local time.
std::string kept_time_text(std::time_t when);

}  // namespace velmo
