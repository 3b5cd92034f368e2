#include "host/unix/kept/shared_list.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace velmo {

namespace {

// A pop-up elsewhere holds the list for as long as it is open; the shell's
// requests and another copy's start hold it for a moment.
constexpr auto START_LOCK_WAIT = std::chrono::milliseconds(500);

bool lock_within(KeptStore& store, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!store.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

SharedList::SharedList(VelmoState& state, const KeptPlace& place)
    : state_(state), store_(place, state.settings.hotkey_scan_code) {}

std::string kept_time_text(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[40];
  std::strftime(text, sizeof text, "%-d %b %Y %H:%M", &local);
  return text;
}

std::string SharedList::start(std::time_t now) {
  if (!store_.usable())
    return "velmo: the list is not kept (" + store_.error() +
           "): it lasts while this velmo runs, in this terminal alone\n";
  const bool alone = store_.mark_running();
  if (!lock_within(store_, START_LOCK_WAIT))
    return "velmo: this terminal shares the list of your other velmo terminals\n";
  std::string message;
  std::time_t changed_at = 0;
  const KeptStore::Reading reading = store_.read(*kept_, changed_at, message);
  std::string line = message.empty() ? "" : "velmo: " + message + "\n";
  if (!alone) {
    if (reading == KeptStore::Reading::READ) adopt();
    store_.unlock();
    return line + "velmo: this terminal shares the list of your other velmo terminals\n";
  }
  if (reading == KeptStore::Reading::READ && list_unsaved(kept_->editor, kept_->list_on_file)) {
    // Back from an ending the user did not choose: leaving asks to save it.
    kept_->editor.list_modified = 1;
    adopt();
    store_.unlock();
    return line + "velmo: the unsaved list last changed " + kept_time_text(changed_at) +
           " is back (" + state_.settings.default_list_file.data() + ")\n";
  }
  // Nothing unsaved was kept: this start's own settings and list are the list.
  kept_from_state(state_, *kept_);
  std::string error;
  if (store_.write(*kept_, now, error)) store_.sync_directory();
  store_.unlock();
  return error.empty() ? line : line + "velmo: the list is not kept: " + error + "\n";
}

// The file's name says whose hotkey it is; the hotkey in it never changes what
// this copy listens for.
void SharedList::adopt() {
  kept_->settings.hotkey_scan_code = state_.settings.hotkey_scan_code;
  state_from_kept(*kept_, state_);
}

bool SharedList::take() {
  if (!store_.usable()) return true;
  if (!store_.try_lock()) return false;
  load();
  return true;
}

void SharedList::load() {
  std::time_t changed_at = 0;
  std::string message;
  switch (store_.read(*kept_, changed_at, message)) {
    case KeptStore::Reading::READ: adopt(); break;
    case KeptStore::Reading::UNCHANGED:
    case KeptStore::Reading::ABSENT: break;
    case KeptStore::Reading::REFUSED:
    case KeptStore::Reading::FAILED: notice_ = message; break;
  }
}

std::string SharedList::put_back(std::time_t now) {
  if (!store_.usable()) return "";
  kept_from_state(state_, *kept_);
  std::string error;
  const bool written = store_.write(*kept_, now, error);
  store_.unlock();  // a hotkey elsewhere may be waiting for the list
  if (written) store_.sync_directory();
  return error;
}

void SharedList::let_go() { store_.unlock(); }

std::string SharedList::take_notice() { return std::exchange(notice_, std::string()); }

}  // namespace velmo
