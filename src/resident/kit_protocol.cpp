/*
 * Lets resident copies ask one another over Unix stream sockets whether one with the same program
 * name and hotkey is running. The asking side walks a colon-separated chain of socket paths and
 * stops at the first matching answer; the listening side binds its own path and handles one
 * connection per call. Both ends build the request with the same function, so the listener
 * compares whole strings and needs no parser. Each end checks the peer's user id before it writes.
 */
#include "resident/kit_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

constexpr int ANSWER_TIMEOUT_MS = 2000;
// The host's event loop calls answer_one, so the relay stands still during this wait; hence the
// short value.
constexpr int REQUEST_TIMEOUT_MS = 200;

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // Equal length is refused too, because the terminating zero needs a byte: a 108-byte sun_path
  // holds at most 107 characters.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool peer_is_same_user(int fd) {
#if defined(SO_PEERCRED)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
#else
  uid_t uid;
  gid_t gid;
  if (::getpeereid(fd, &uid, &gid) != 0) return false;
  return uid == ::getuid();
#endif
}

// Reads one line of at most `limit` bytes, waiting at most timeout_ms in all.
std::string read_line(int fd, std::size_t limit, int timeout_ms) {
  std::string line;
  while (line.size() < limit && (line.empty() || line.back() != '\n')) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, timeout_ms) <= 0) break;
    char buffer[64];
    // Capped at the room left, so the line never grows past limit.
    ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - line.size()));
    if (count <= 0) break;
    line.append(buffer, static_cast<std::size_t>(count));
  }
  // After a timeout, hang-up or error this may be empty or a fragment. Callers compare it with a
  // full line including its newline, so a fragment matches nothing.
  return line;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a peer that hung up an ordinary failed send; without it SIGPIPE could end
    // the process.
    ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool ask_one(const std::string& path, const std::string& query) {
  sockaddr_un address;
  if (!fill_address(path, address)) return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return false;  // a dead socket: nobody listens there any more
  if (!peer_is_same_user(fd.get())) return false;
  if (!write_all(fd.get(), query)) return false;
  return read_line(fd.get(), 32, ANSWER_TIMEOUT_MS) == KIT_ANSWER_INSTALLED;
}

}  // namespace

// Name ZefVELMO with scan code 16 gives "NAME 8 ZefVELMO 16" plus a newline. The length in front
// keeps names that contain spaces unambiguous.
std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name) {
  return "NAME " + std::to_string(program_name.size()) + " " + std::string(program_name) + " " +
         std::to_string(hotkey_scan_code) + "\n";
}

bool query_installed(std::uint8_t hotkey_scan_code, std::string_view program_name,
                     const char* kit_chain) {
  if (kit_chain == nullptr) return false;
  const std::string query = kit_name_query(hotkey_scan_code, program_name);
  std::string_view chain = kit_chain;
  while (!chain.empty()) {
    std::size_t colon = chain.find(':');
    std::string path(chain.substr(0, colon));
    // For "a:b" the first pass takes "a" and leaves "b"; the second finds no colon, takes "b" and
    // empties the chain, which ends the loop.
    chain = colon == std::string_view::npos ? std::string_view{} : chain.substr(colon + 1);
    if (!path.empty() && ask_one(path, query)) return true;
  }
  return false;
}

std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain) {
  // An empty chain counts as none, so the result carries no trailing colon.
  if (kit_chain == nullptr || kit_chain[0] == '\0') return socket_path;
  return socket_path + ":" + kit_chain;
}

KitListener::KitListener(std::string socket_path, std::uint8_t hotkey_scan_code,
                         std::string program_name)
    : path_(std::move(socket_path)), hotkey_(hotkey_scan_code), name_(std::move(program_name)) {
  sockaddr_un address;
  if (!fill_address(path_, address)) {
    error_ = "socket path too long: " + path_;
    return;
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) {
    error_ = std::string("cannot create a socket: ") + std::strerror(errno);
    return;
  }
  ::unlink(path_.c_str());  // a socket left behind by a copy that died
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 8) != 0) {
    error_ = "cannot listen on " + path_ + ": " + std::strerror(errno);
    return;
  }
  ::chmod(path_.c_str(), 0600);
  // Set only once bind and listen have both succeeded; listening() and the destructor's unlink
  // depend on that.
  socket_ = std::move(fd);
}

KitListener::~KitListener() {
  if (socket_.valid()) ::unlink(path_.c_str());
}

void KitListener::answer_one() {
  UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!peer.valid()) return;
  if (!peer_is_same_user(peer.get())) return;
  std::string request = read_line(peer.get(), 128, REQUEST_TIMEOUT_MS);
  bool mine = request == kit_name_query(hotkey_, name_);
  write_all(peer.get(), mine ? KIT_ANSWER_INSTALLED : KIT_ANSWER_OTHER);
}

}  // namespace velmo
