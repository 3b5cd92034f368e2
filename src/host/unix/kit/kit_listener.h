// A resident copy's end of the query protocol: its socket, and the queries
// being served on it. The pump polls the listening socket and every open
// connection with the relay's own descriptors, so a client that stalls or
// trickles holds a slot until its deadline and nothing else: no key or output
// ever waits for it.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/unix/kit/kit_protocol.h"
#include "host/unix/unique_fd.h"

namespace velmo {

// Connections served at once; when another arrives, the oldest is dropped.
inline constexpr int KIT_MAX_CONNECTIONS = 8;
// A connection that has not sent its whole request by then is dropped.
inline constexpr std::chrono::milliseconds KIT_REQUEST_DEADLINE{1000};
// Room for an add request's 48 characters of UTF-8 and the address before them.
inline constexpr std::size_t KIT_REQUEST_LIMIT = 512;

// Whether the process that asks sits on this copy's terminal (or one nested
// inside it); only such a caller is told that this copy is installed.
using KitCallerCheck = std::function<bool(pid_t caller)>;

// What the shell's requests do to this copy's list; each answers the line to send back.
class KitShellRequests {
 public:
  virtual ~KitShellRequests() = default;
  virtual std::string add_task(std::string_view utf8_text) = 0;
  virtual std::string list_tasks() = 0;
  // A hotkey elsewhere wants the list that this copy's pop-up holds.
  virtual std::string hand_over_list() = 0;
};

// The listener's share of a poll set: one slot per connection.
using KitPollSlots = std::span<pollfd, KIT_MAX_CONNECTIONS>;

class KitListener {
  using Clock = std::chrono::steady_clock;

 public:
  // Until callers are given a check, none counts as on this copy's terminal.
  KitListener(std::string socket_path, std::uint8_t hotkey_scan_code, std::string program_name);
  ~KitListener();
  KitListener(const KitListener&) = delete;
  KitListener& operator=(const KitListener&) = delete;

  bool listening() const { return socket_.valid(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  int fd() const { return socket_.get(); }
  // The listening socket for the pump's poll; -1 while accepting waits for a
  // descriptor to come free.
  int accept_fd() const { return Clock::now() < accept_resumes_ ? -1 : socket_.get(); }
  void check_callers_with(KitCallerCheck check) { caller_check_ = std::move(check); }
  // Until then, the shell's requests are answered as any other line: not for this copy.
  void serve_shell_with(KitShellRequests* requests) { shell_ = requests; }

  // One slot per connection (fd -1 where none is open), for the pump's poll.
  void fill_poll(KitPollSlots slots) const;
  // Milliseconds until the next connection's deadline or the end of a wait for
  // descriptors; -1 when there is neither.
  int timeout_ms() const;
  // After the poll: serves the slots that are ready, accepts what waits on the
  // listening socket, and drops connections past their deadline. Never blocks.
  void serve(short listen_revents, KitPollSlots slots);

  // The answer to one request line (its newline included) from `caller`. The
  // name query is answered only for a caller on this copy's terminal; the
  // list's requests for any process of the user (the only ones accepted).
  std::string answer(std::string_view request, pid_t caller) const;

 private:
  struct Connection {
    UniqueFd fd;
    pid_t caller = 0;
    Clock::time_point deadline{};
    std::string request;
    std::string reply;
    std::size_t replied = 0;
  };

  void accept_waiting();
  void read_request(Connection& connection);
  void send_reply(Connection& connection);
  Connection& free_slot();
  bool drop_oldest();

  std::string path_;
  std::uint8_t hotkey_;
  std::string name_;
  UniqueFd socket_;
  std::string error_;
  KitCallerCheck caller_check_;
  KitShellRequests* shell_ = nullptr;
  std::array<Connection, KIT_MAX_CONNECTIONS> connections_;
  Clock::time_point accept_resumes_{};
};

}  // namespace velmo
