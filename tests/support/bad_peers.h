// Sockets on which a query never gets a prompt answer, the kinds a VELMO_KIT
// chain may lead to: a listener whose backlog is full, one that never accepts,
// and one that accepts and answers a byte at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmo::testing {

// Connects to a Unix socket at `path`; -1 when it cannot.
int connect_unix(const std::string& path, bool nonblocking = false);

class BadPeers {
 public:
  // The trickler sends "INSTALLED\n" one byte each `pace`: a yes, far too late.
  explicit BadPeers(const std::string& directory,
                    std::chrono::milliseconds pace = std::chrono::milliseconds(150));
  ~BadPeers();
  BadPeers(const BadPeers&) = delete;
  BadPeers& operator=(const BadPeers&) = delete;

  bool ready() const { return ready_; }
  // All three, colon-separated.
  std::string chain() const;

 private:
  void trickle();

  std::string full_path_, mute_path_, trickle_path_;
  int full_ = -1, mute_ = -1, trickler_ = -1;
  std::vector<int> backlog_;  // the connections that fill the full one's queue
  std::chrono::milliseconds pace_;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace velmo::testing
