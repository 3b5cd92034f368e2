/*
 * Sets up three Unix listeners that fail a client in different ways and serves the slow one from a
 * thread. The constructor opens the listeners, fills the queue of the first with its own
 * connections and starts the thread only when that queue is proved full. Callers should check
 * ready() before using chain(). The destructor stops the thread before it closes the sockets and
 * removes their paths.
 */
#include "support/bad_peers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmo::testing {

namespace {

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

int listen_unix(const std::string& path, int backlog) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = address_of(path);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int connect_unix(const std::string& path, bool nonblocking) {
  // A blocking connect to a full queue would wait for room; a nonblocking one fails with EAGAIN,
  // which the constructor looks for.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0), 0);
  sockaddr_un address = address_of(path);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  // The constructor reads errno after this returns, so code added here must keep the value left by
  // connect.
  if (fd >= 0) ::close(fd);
  return -1;
}

BadPeers::BadPeers(const std::string& directory, std::chrono::milliseconds pace)
    : full_path_(directory + "/full.sock"),
      mute_path_(directory + "/mute.sock"),
      trickle_path_(directory + "/trickle.sock"),
      pace_(pace) {
  full_ = listen_unix(full_path_, 0);
  mute_ = listen_unix(mute_path_, 8);
  trickler_ = listen_unix(trickle_path_, 8);
  if (full_ < 0 || mute_ < 0 || trickler_ < 0) return;
  // Nobody accepts on `full`: connect until its queue refuses more.
  for (int tries = 0; tries < 64; ++tries) {
    int fd = connect_unix(full_path_, true);
    if (fd < 0) {
      ready_ = errno == EAGAIN;
      break;
    }
    backlog_.push_back(fd);
  }
  if (ready_) thread_ = std::thread([this] { trickle(); });
}

BadPeers::~BadPeers() {
  stop_ = true;
  // The thread uses trickler_, so it has to end before the descriptors are closed.
  if (thread_.joinable()) thread_.join();
  for (int fd : backlog_) ::close(fd);
  for (int fd : {full_, mute_, trickler_})
    if (fd >= 0) ::close(fd);
  for (const std::string* path : {&full_path_, &mute_path_, &trickle_path_}) ::unlink(path->c_str());
}

std::string BadPeers::chain() const {
  return full_path_ + ":" + mute_path_ + ":" + trickle_path_;
}

void BadPeers::trickle() {
  while (!stop_) {
    pollfd waiting{trickler_, POLLIN, 0};
    // The short timeout lets the loop notice stop_ when no client comes.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    int peer = ::accept4(trickler_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    char request[128];
    (void)!::read(peer, request, sizeof request);
    // Ten bytes at the default pace of 150 ms take about 1.5 seconds.
    for (char byte : std::string("INSTALLED\n")) {
      for (auto until = std::chrono::steady_clock::now() + pace_;
           !stop_ && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // With MSG_NOSIGNAL a client that has hung up makes send fail instead of raising SIGPIPE,
      // which would end the test program.
      if (stop_ || ::send(peer, &byte, 1, MSG_NOSIGNAL) != 1) break;
    }
    ::close(peer);
  }
}

}  // namespace velmo::testing
