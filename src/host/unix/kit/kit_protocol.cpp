#include "host/unix/kit/kit_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/unix/unique_fd.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// A listener whose backlog is full refuses at once; it may be a live copy that
// is only busy, so it is asked again until the deadline.
constexpr std::chrono::milliseconds BUSY_RETRY{10};
constexpr std::size_t ANSWER_LIMIT = 32;

// One peer being asked, driven by the poll loop below without ever blocking.
struct Peer {
  enum class Step { Busy, Connecting, Sending, Reading, Done };
  std::string path;
  UniqueFd fd;
  Step step = Step::Busy;
  std::size_t sent = 0;
  std::string answer;
  Clock::time_point retry_at{};
};

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void send_query(Peer& peer, std::string_view query) {
  while (peer.sent < query.size()) {
    ssize_t count = ::send(peer.fd.get(), query.data() + peer.sent, query.size() - peer.sent,
                           MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return;  // the rest when the socket takes it
    if (count <= 0) {
      peer.step = Peer::Step::Done;
      return;
    }
    peer.sent += static_cast<std::size_t>(count);
  }
  peer.step = Peer::Step::Reading;
}

void connected(Peer& peer, std::string_view query) {
  if (!kit_peer_is_same_user(peer.fd.get())) {
    peer.step = Peer::Step::Done;  // never tell another user's socket anything
    return;
  }
  peer.step = Peer::Step::Sending;
  send_query(peer, query);
}

void try_connect(Peer& peer, std::string_view query) {
  sockaddr_un address;
  peer.step = Peer::Step::Done;
  if (peer.path.empty() || !fill_address(peer.path, address)) return;
  peer.fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!peer.fd.valid()) return;
  if (::connect(peer.fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    connected(peer, query);
  } else if (errno == EINPROGRESS || errno == EINTR) {
    peer.step = Peer::Step::Connecting;
  } else if (errno == EAGAIN) {
    peer.step = Peer::Step::Busy;
    peer.retry_at = Clock::now() + BUSY_RETRY;
  }
  // anything else is a dead socket: nobody listens there any more
}

void finish_connect(Peer& peer, std::string_view query) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(peer.fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    peer.step = Peer::Step::Done;
    return;
  }
  connected(peer, query);
}

// True once the peer has said the copy is installed.
bool read_answer(Peer& peer) {
  char buffer[ANSWER_LIMIT];
  ssize_t count = ::recv(peer.fd.get(), buffer, ANSWER_LIMIT - peer.answer.size(), 0);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count <= 0) {
    peer.step = Peer::Step::Done;
    return false;
  }
  peer.answer.append(buffer, static_cast<std::size_t>(count));
  if (peer.answer.back() != '\n' && peer.answer.size() < ANSWER_LIMIT) return false;
  peer.step = Peer::Step::Done;
  return kit_answer_is_installed(peer.answer);
}

short events_for(const Peer& peer) {
  switch (peer.step) {
    case Peer::Step::Connecting:
    case Peer::Step::Sending: return POLLOUT;
    case Peer::Step::Reading: return POLLIN;
    default: return 0;
  }
}

// True once the peer has said the copy is installed.
bool advance(Peer& peer, short revents, std::string_view query) {
  if (revents == 0) return false;
  switch (peer.step) {
    case Peer::Step::Connecting: finish_connect(peer, query); return false;
    case Peer::Step::Sending:
      if (revents & (POLLERR | POLLHUP)) peer.step = Peer::Step::Done;
      else send_query(peer, query);
      return false;
    case Peer::Step::Reading: return read_answer(peer);
    default: return false;
  }
}

std::vector<Peer> peers_of(std::string_view chain) {
  std::vector<Peer> peers;
  while (!chain.empty()) {
    std::size_t colon = chain.find(':');
    peers.emplace_back().path = std::string(chain.substr(0, colon));
    chain = colon == std::string_view::npos ? std::string_view{} : chain.substr(colon + 1);
  }
  return peers;
}

}  // namespace

bool kit_peer_is_same_user(int fd, pid_t* pid) {
#if defined(SO_PEERCRED)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  if (pid != nullptr) *pid = credentials.pid;
  return credentials.uid == ::getuid();
#else
  uid_t uid;
  gid_t gid;
  if (::getpeereid(fd, &uid, &gid) != 0) return false;
  if (pid != nullptr) *pid = 0;  // not told here
  return uid == ::getuid();
#endif
}

std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name) {
  return "NAME " + std::to_string(program_name.size()) + " " + std::string(program_name) + " " +
         std::to_string(hotkey_scan_code) + "\n";
}

bool kit_query_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                       std::string_view program_name) {
  return request == kit_name_query(hotkey_scan_code, program_name);
}

bool kit_answer_is_installed(std::string_view answer) { return answer == KIT_ANSWER_INSTALLED; }

// Every peer is asked at once, so one that stalls costs no more than the
// deadline, however many there are.
bool query_installed(std::uint8_t hotkey_scan_code, std::string_view program_name,
                     const char* kit_chain) {
  if (kit_chain == nullptr) return false;
  const std::string query = kit_name_query(hotkey_scan_code, program_name);
  const Clock::time_point deadline = Clock::now() + KIT_ANSWER_DEADLINE;
  std::vector<Peer> peers = peers_of(kit_chain);
  for (Peer& peer : peers) try_connect(peer, query);

  std::vector<pollfd> waiting(peers.size());
  for (;;) {
    Clock::time_point now = Clock::now();
    Clock::time_point wake = deadline;
    bool open = false;
    for (std::size_t i = 0; i < peers.size(); ++i) {
      Peer& peer = peers[i];
      if (peer.step == Peer::Step::Busy && peer.retry_at <= now) try_connect(peer, query);
      if (peer.step == Peer::Step::Busy) wake = std::min(wake, peer.retry_at);
      if (peer.step != Peer::Step::Done) open = true;
      short events = events_for(peer);
      waiting[i] = {events != 0 ? peer.fd.get() : -1, events, 0};
    }
    if (!open || now >= deadline) return false;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    if (::poll(waiting.data(), waiting.size(), static_cast<int>(left.count())) <= 0) continue;
    for (std::size_t i = 0; i < peers.size(); ++i)
      if (advance(peers[i], waiting[i].revents, query)) return true;
  }
}

std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain) {
  if (kit_chain == nullptr || kit_chain[0] == '\0') return socket_path;
  return socket_path + ":" + kit_chain;
}

}  // namespace velmo
