#include "host/unix/kit/kit_listener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/unix/platform/platform.h"

namespace velmo {

namespace {

// How long the listening socket rests when no descriptor is left for a caller.
constexpr std::chrono::milliseconds ACCEPT_REST{100};

}  // namespace

KitListener::KitListener(std::string socket_path, std::uint8_t hotkey_scan_code,
                         std::string program_name)
    : path_(std::move(socket_path)), hotkey_(hotkey_scan_code), name_(std::move(program_name)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing null as well, so a path exactly as long as sun_path is
  // refused too.
  if (path_.size() >= sizeof address.sun_path) {
    error_ = "socket path too long: " + path_;
    return;
  }
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) {
    error_ = std::string("cannot create a socket: ") + std::strerror(errno);
    return;
  }
  ::unlink(path_.c_str());  // a socket left behind by a copy that died
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), KIT_MAX_CONNECTIONS) != 0) {
    error_ = "cannot listen on " + path_ + ": " + std::strerror(errno);
    return;
  }
  ::chmod(path_.c_str(), 0600);
  // Stored only once the socket listens, so after any early return listening() is false and the
  // destructor leaves the path alone.
  socket_ = std::move(fd);
}

KitListener::~KitListener() {
  if (socket_.valid()) ::unlink(path_.c_str());
}

void KitListener::fill_poll(KitPollSlots slots) const {
  for (int i = 0; i < KIT_MAX_CONNECTIONS; ++i) {
    const Connection& connection = connections_[i];
    short events = connection.reply.empty() ? POLLIN : POLLOUT;
    // poll skips a negative fd and reports no events for it, so free slots can stay in the set.
    slots[i] = {connection.fd.valid() ? connection.fd.get() : -1, events, 0};
  }
}

int KitListener::timeout_ms() const {
  int timeout = -1;
  const Clock::time_point now = Clock::now();
  if (now < accept_resumes_)
    timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(accept_resumes_ - now).count());
  for (const Connection& connection : connections_) {
    if (!connection.fd.valid()) continue;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now).count();
    int ms = static_cast<int>(std::max<decltype(left)>(0, left));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

void KitListener::serve(short listen_revents, KitPollSlots slots) {
  for (int i = 0; i < KIT_MAX_CONNECTIONS; ++i) {
    Connection& connection = connections_[i];
    // The fd must still be the one that was polled; otherwise the events belong to another
    // connection.
    if (!connection.fd.valid() || slots[i].fd != connection.fd.get() || slots[i].revents == 0)
      continue;
    if (connection.reply.empty())
      read_request(connection);
    else
      send_reply(connection);
  }
  // New connections are taken after the ready ones are served, so a slot reused here is not
  // matched with events from the previous poll.
  if (listen_revents & POLLIN) accept_waiting();
  const Clock::time_point now = Clock::now();
  for (Connection& connection : connections_)
    if (connection.fd.valid() && connection.deadline <= now) connection = Connection{};
}

void KitListener::accept_waiting() {
  bool took_one = false;
  for (int accepted = 0; accepted < KIT_MAX_CONNECTIONS; ++accepted) {
    UniqueFd peer(platform::accept_connection(socket_.get()));
    if (!peer.valid() && (errno == EMFILE || errno == ENFILE)) {
      // The kernel says so before it looks at the backlog: after a caller
      // taken, nobody may be waiting, and the poll tells. Else the caller
      // waits there: the oldest connection makes room for it, or, with none
      // open, the socket rests a moment rather than wake the poll at once.
      if (took_one) return;
      if (drop_oldest()) continue;
      accept_resumes_ = Clock::now() + ACCEPT_REST;
      return;
    }
    if (!peer.valid()) return;
    took_one = true;
    pid_t caller = 0;
    if (!kit_peer_is_same_user(peer.get(), &caller)) continue;
    Connection& connection = free_slot();
    connection = Connection{};
    connection.fd = std::move(peer);
    connection.caller = caller;
    connection.deadline = Clock::now() + KIT_REQUEST_DEADLINE;
  }
}

// A free slot, or the one opened first: a client that holds its connection
// open must not keep newer ones out.
KitListener::Connection& KitListener::free_slot() {
  Connection* oldest = &connections_[0];
  for (Connection& connection : connections_) {
    if (!connection.fd.valid()) return connection;
    // Every connection gets the same time from its accept, so the earliest deadline marks the one
    // opened first.
    if (connection.deadline < oldest->deadline) oldest = &connection;
  }
  return *oldest;
}

bool KitListener::drop_oldest() {
  Connection* oldest = nullptr;
  for (Connection& connection : connections_)
    if (connection.fd.valid() && (oldest == nullptr || connection.deadline < oldest->deadline))
      oldest = &connection;
  if (oldest == nullptr) return false;
  *oldest = Connection{};
  return true;
}

void KitListener::read_request(Connection& connection) {
  char buffer[KIT_REQUEST_LIMIT];
  // The room left is never zero, because a request that reaches the limit is answered at once. A
  // count of 0 therefore means that the client closed.
  ssize_t count = ::recv(connection.fd.get(), buffer, KIT_REQUEST_LIMIT - connection.request.size(), 0);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    connection = Connection{};  // gone before its request was whole
    return;
  }
  connection.request.append(buffer, static_cast<std::size_t>(count));
  std::size_t newline = connection.request.find('\n');
  // A full buffer with no newline is answered too; it matches no request, as each of them ends in
  // a newline, and so gets OTHER.
  if (newline == std::string::npos && connection.request.size() < KIT_REQUEST_LIMIT) return;
  if (newline != std::string::npos) connection.request.resize(newline + 1);  // one line only
  connection.reply = answer(connection.request, connection.caller);
  send_reply(connection);
}

void KitListener::send_reply(Connection& connection) {
  while (connection.replied < connection.reply.size()) {
    ssize_t count = ::send(connection.fd.get(), connection.reply.data() + connection.replied,
                           connection.reply.size() - connection.replied, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return;  // the rest when the client reads
    if (count <= 0) break;
    connection.replied += static_cast<std::size_t>(count);
  }
  connection = Connection{};
}

// Each request is one line whose first word names it; more requests join here.
std::string KitListener::answer(std::string_view request, pid_t caller) const {
  if (kit_query_is_mine(request, hotkey_, name_))
    return caller_check_ && caller_check_(caller) ? std::string(KIT_ANSWER_INSTALLED)
                                                  : std::string(KIT_ANSWER_OTHER);
  if (shell_ == nullptr) return std::string(KIT_ANSWER_OTHER);
  // The list is the user's in every terminal: the peer check at accept is the door.
  if (kit_list_is_mine(request, hotkey_, name_)) return shell_->list_tasks();
  if (kit_hand_over_is_mine(request, hotkey_, name_)) return shell_->hand_over_list();
  if (std::optional<std::string_view> text = kit_add_text(request, hotkey_, name_))
    return shell_->add_task(*text);
  return std::string(KIT_ANSWER_OTHER);
}

}  // namespace velmo
