/*
 * Builds and reads the lines that resident copies exchange over Unix sockets, and carries out the
 * asking side of those exchanges. find_installed turns the colon-separated chain into one Peer per
 * path and moves them all through a single poll loop until one gives the installed answer or the
 * shared deadline passes. kit_exchange talks to one socket and reads until the other end closes.
 * Both check the peer's user after connecting and before the first byte goes out. The name, list
 * and hand-over matchers rebuild the expected line with the sender's own builder and compare it
 * whole, so a change of format reaches both ends together.
 */
#include "host/unix/kit/kit_protocol.h"

#include <dirent.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/unix/platform/platform.h"
#include "host/unix/unique_fd.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// A listener whose backlog is full refuses at once; it may be a live copy that
// is only busy, so it is asked again until the deadline.
constexpr std::chrono::milliseconds BUSY_RETRY{10};
// Must stay above the length of "INSTALLED\n" (10 bytes), or read_answer would give up before a
// yes is complete.
constexpr std::size_t ANSWER_LIMIT = 32;

// One peer being asked, driven by the poll loop below without ever blocking.
struct Peer {
  // Busy waits for retry_at rather than for the socket; Connecting and Sending wait for POLLOUT,
  // Reading for POLLIN. Done is final and covers failure as well as a finished answer.
  enum class Step { Busy, Connecting, Sending, Reading, Done };
  std::string path;
  UniqueFd fd;
  Step step = Step::Busy;
  // Bytes of the query already sent, so that a partial send resumes where it stopped.
  std::size_t sent = 0;
  std::string answer;
  Clock::time_point retry_at{};
};

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the copy below takes size() + 1 bytes to
  // include the terminating NUL.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void send_query(Peer& peer, std::string_view query) {
  while (peer.sent < query.size()) {
    // Without MSG_NOSIGNAL, a peer that has already closed would raise SIGPIPE, which ends the
    // process by default.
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
  // Failure is assumed first, so each early return and each errno not named below leaves the peer
  // finished.
  peer.step = Peer::Step::Done;
  if (peer.path.empty() || !fill_address(peer.path, address)) return;
  peer.fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!peer.fd.valid()) return;
  if (::connect(peer.fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // An interrupted connect goes on in the background just like one in progress, so both wait for
    // POLLOUT and finish_connect instead of calling connect again.
    connected(peer, query);
  } else if (errno == EINPROGRESS || errno == EINTR) {
    peer.step = Peer::Step::Connecting;
  } else if (errno == EAGAIN) {
    peer.step = Peer::Step::Busy;
    peer.retry_at = Clock::now() + BUSY_RETRY;
  }
  // anything else is a dead socket: nobody listens there any more
}

// POLLOUT tells only that the attempt has ended; SO_ERROR tells whether it succeeded.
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
  // The room left is never zero here, since a peer whose answer has reached the limit has left
  // Reading. A zero-length recv would return 0 and pass for a closed connection.
  ssize_t count = ::recv(peer.fd.get(), buffer, ANSWER_LIMIT - peer.answer.size(), 0);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count <= 0) {
    peer.step = Peer::Step::Done;
    return false;
  }
  peer.answer.append(buffer, static_cast<std::size_t>(count));
  // "INSTA" alone stays in Reading; once "LLED\n" follows, the whole line is compared. An answer
  // that fills the limit without a newline also ends here, and the comparison turns it down.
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
      // A hang-up matters only while sending. In Reading the answer may already lie in the
      // socket's buffer when the peer closes, so that step still reads; in Connecting, SO_ERROR
      // gives the verdict.
      if (revents & (POLLERR | POLLHUP)) peer.step = Peer::Step::Done;
      else send_query(peer, query);
      return false;
    case Peer::Step::Reading: return read_answer(peer);
    default: return false;
  }
}

// Keeps the chain's order. "a::b" gives an empty path in the middle, which try_connect finishes at
// once; a trailing colon adds no peer.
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

// The pid is filled in as soon as the credentials can be read, even if the user then proves to be
// another, so use it only after a true result.
bool kit_peer_is_same_user(int fd, pid_t* pid) {
  uid_t uid = 0;
  pid_t peer = 0;
  if (!platform::peer_credentials(fd, uid, peer)) return false;
  if (pid != nullptr) *pid = peer;
  return uid == ::getuid();
}

namespace {

// Every request names the copy it is for: "VERB length name hotkey".
std::string kit_address(std::string_view verb, std::uint8_t hotkey_scan_code,
                        std::string_view program_name) {
  // The length in front keeps names with spaces apart: name "a 1" with hotkey 2 gives "3 a 1 2",
  // which no shorter name can produce.
  return std::string(verb) + " " + std::to_string(program_name.size()) + " " +
         std::string(program_name) + " " + std::to_string(hotkey_scan_code);
}

}  // namespace

std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name) {
  return kit_address("NAME", hotkey_scan_code, program_name) + "\n";
}

std::string kit_add_request(std::uint8_t hotkey_scan_code, std::string_view program_name,
                            std::string_view text) {
  return kit_address("ADD", hotkey_scan_code, program_name) + " " + std::string(text) + "\n";
}

std::string kit_list_request(std::uint8_t hotkey_scan_code, std::string_view program_name) {
  return kit_address("LIST", hotkey_scan_code, program_name) + "\n";
}

std::optional<std::string_view> kit_add_text(std::string_view request,
                                             std::uint8_t hotkey_scan_code,
                                             std::string_view program_name) {
  // The closing space is part of the match: without it, a copy with hotkey 4 would accept a
  // request meant for hotkey 44.
  const std::string head = kit_address("ADD", hotkey_scan_code, program_name) + " ";
  if (!request.starts_with(head) || !request.ends_with('\n')) return std::nullopt;
  // The head ends in a space and the request in a newline, so the request is at least one byte
  // longer than the head and the subtraction cannot wrap. The result points into the request and
  // must not outlive it; an empty text gives an empty view, not none.
  std::string_view text = request.substr(head.size(), request.size() - head.size() - 1);
  if (text.find('\n') != std::string_view::npos) return std::nullopt;
  return text;
}

bool kit_list_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                      std::string_view program_name) {
  return request == kit_list_request(hotkey_scan_code, program_name);
}

std::string kit_hand_over_request(std::uint8_t hotkey_scan_code, std::string_view program_name) {
  return kit_address("HANDOVER", hotkey_scan_code, program_name) + "\n";
}

bool kit_hand_over_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                           std::string_view program_name) {
  return request == kit_hand_over_request(hotkey_scan_code, program_name);
}

// Goes by file name alone, in whatever order readdir gives, so a socket left by a copy that has
// ended is listed too and fails only on connecting. A directory that cannot be opened gives an
// empty list.
std::vector<std::string> kit_sockets_in(const std::string& runtime_directory) {
  std::vector<std::string> sockets;
  DIR* listing = runtime_directory.empty() ? nullptr : ::opendir(runtime_directory.c_str());
  if (listing == nullptr) return sockets;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with("kit-") && name.ends_with(".sock"))
      sockets.push_back(runtime_directory + "/" + std::string(name));
  }
  ::closedir(listing);
  return sockets;
}

namespace {

struct RefusalWord {
  KitRefusal why;
  std::string_view word;
};

// Read in both directions, by kit_refusal_answer and kit_refusal_of. A new KitRefusal needs a row
// here, or it goes out as OTHER, which the shell client takes as "not this copy" and moves on.
constexpr RefusalWord REFUSAL_WORDS[] = {
    {KitRefusal::LIST_FULL, "FULL"},          {KitRefusal::POPUP_OPEN, "OPEN"},
    {KitRefusal::CONTROL_IN_TEXT, "CONTROL"}, {KitRefusal::NO_GLYPH, "GLYPH"},
    {KitRefusal::EMPTY_TEXT, "EMPTY"},        {KitRefusal::NOT_LOADED, "UNLOADED"},
    {KitRefusal::BUSY, "BUSY"},               {KitRefusal::NOT_HOLDING, "UNHELD"},
};

constexpr std::string_view REFUSED = "REFUSED ";
constexpr std::string_view TASKS = "TASKS ";

}  // namespace

std::string kit_refusal_answer(KitRefusal why) {
  for (const RefusalWord& row : REFUSAL_WORDS)
    if (row.why == why) return std::string(REFUSED) + std::string(row.word) + "\n";
  return std::string(KIT_ANSWER_OTHER);
}

std::optional<KitRefusal> kit_refusal_of(std::string_view answer) {
  for (const RefusalWord& row : REFUSAL_WORDS)
    if (answer == std::string(REFUSED) + std::string(row.word) + "\n") return row.why;
  return std::nullopt;
}

// {"a", "b"} becomes "TASKS 2\na\nb\n". A line must not hold a newline itself, or the count no
// longer fits and kit_tasks_of rejects the answer.
std::string kit_tasks_answer(const std::vector<std::string>& lines) {
  std::string answer = std::string(TASKS) + std::to_string(lines.size()) + "\n";
  for (const std::string& line : lines) answer += line + "\n";
  return answer;
}

std::optional<std::vector<std::string>> kit_tasks_of(std::string_view answer) {
  if (!answer.starts_with(TASKS)) return std::nullopt;
  std::size_t at = TASKS.size();
  std::size_t count = 0;
  std::size_t digits = 0;
  // Four digits at most keep the count from overflowing; "TASKS 12345\n" stops before the 5, which
  // is not the newline required next, and is refused.
  for (; at < answer.size() && answer[at] >= '0' && answer[at] <= '9' && digits < 4; ++at, ++digits)
    count = count * 10 + static_cast<std::size_t>(answer[at] - '0');
  if (digits == 0 || at >= answer.size() || answer[at] != '\n') return std::nullopt;
  std::vector<std::string> lines;
  // For "TASKS 0\n" the loop never runs and an empty list is returned, which is distinct from
  // none.
  for (++at; at < answer.size();) {
    std::size_t end = answer.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;  // the last line cut short
    lines.emplace_back(answer.substr(at, end - at));
    at = end + 1;
  }
  // A connection that ends exactly between two lines leaves only whole lines, so the count alone
  // shows that some are absent.
  if (lines.size() != count) return std::nullopt;
  return lines;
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
  return find_installed(hotkey_scan_code, program_name, kit_chain).has_value();
}

std::optional<std::string> find_installed(std::uint8_t hotkey_scan_code,
                                          std::string_view program_name, const char* kit_chain) {
  if (kit_chain == nullptr) return std::nullopt;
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
      // The retry comes before the step is looked at again, since it may move the peer on or set a
      // later retry_at within this same pass.
      if (peer.step == Peer::Step::Busy && peer.retry_at <= now) try_connect(peer, query);
      if (peer.step == Peer::Step::Busy) wake = std::min(wake, peer.retry_at);
      if (peer.step != Peer::Step::Done) open = true;
      short events = events_for(peer);
      // poll skips negative descriptors, so peers with nothing to wait for keep their slot and
      // waiting[i] always belongs to peers[i].
      waiting[i] = {events != 0 ? peer.fd.get() : -1, events, 0};
    }
    if (!open || now >= deadline) return std::nullopt;
    // Always positive: the deadline was checked just above, and retries already due were renewed.
    // Rounding up matters, as 0.4 ms cut to 0 would make poll return at once and the loop spin.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    if (::poll(waiting.data(), waiting.size(), static_cast<int>(left.count())) <= 0) continue;
    // Among the peers ready in one round the earliest in the chain wins, but a later one that
    // answers in an earlier round comes first.
    for (std::size_t i = 0; i < peers.size(); ++i)
      if (advance(peers[i], waiting[i].revents, query)) return peers[i].path;
  }
}

// An empty variable counts as an unset one, so no trailing colon is added.
std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain) {
  if (kit_chain == nullptr || kit_chain[0] == '\0') return socket_path;
  return socket_path + ":" + kit_chain;
}

// A blocking exchange with one socket, bounded by the deadline as a whole.
std::optional<std::string> kit_exchange(const std::string& socket_path, std::string_view request,
                                        std::chrono::milliseconds deadline_after) {
  const Clock::time_point deadline = Clock::now() + deadline_after;
  sockaddr_un address;
  if (!fill_address(socket_path, address)) return std::nullopt;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() ||
      ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !kit_peer_is_same_user(fd.get()))
    return std::nullopt;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  std::string answer;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Waits for room to send until the whole request is out, and only then for the answer.
    pollfd slot{fd.get(), static_cast<short>(sent < request.size() ? POLLOUT : POLLIN), 0};
    if (::poll(&slot, 1, static_cast<int>(left.count())) <= 0) continue;
    if (sent < request.size()) {
      ssize_t count = ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (count <= 0) return std::nullopt;
      sent += static_cast<std::size_t>(count);
      continue;
    }
    char buffer[4096];
    ssize_t count = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count < 0) return std::nullopt;
    // The other end's closing is the only way to succeed. If it closes without a word, the result
    // is an empty string rather than none.
    if (count == 0) return answer;  // the copy closes once its answer is out
    if (answer.size() + static_cast<std::size_t>(count) > KIT_EXCHANGE_ANSWER_LIMIT)
      return std::nullopt;
    answer.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace velmo
