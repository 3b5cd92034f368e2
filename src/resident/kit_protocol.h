// How resident copies find each other: each listens on a Unix socket in the
// private runtime directory, and COMMAND's environment carries the chain of
// sockets (VELMO_KIT, colon-separated, newest first). A copy counts as installed
// only when it is the same program with the same hotkey.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resident/unique_fd.h"

namespace velmo {

inline constexpr char KIT_VARIABLE[] = "VELMO_KIT";

// Asks every live socket on the chain the name query; true when one answers for
// this name and hotkey. Sockets whose peer is another user, dead sockets and
// peers that do not answer in time are ignored.
bool query_installed(std::uint8_t hotkey_scan_code, std::string_view program_name,
                     const char* kit_chain);

// The chain with a new socket in front.
std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain);

class KitListener {
 public:
  KitListener(std::string socket_path, std::uint8_t hotkey_scan_code, std::string program_name);
  ~KitListener();
  KitListener(const KitListener&) = delete;
  KitListener& operator=(const KitListener&) = delete;

  bool listening() const { return socket_.valid(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  int fd() const { return socket_.get(); }
  // Answers one waiting query (call when fd() is readable). Never blocks for long.
  void answer_one();

 private:
  std::string path_;
  std::uint8_t hotkey_;
  std::string name_;
  UniqueFd socket_;
  std::string error_;
};

// The request and answer lines, shared by both ends.
std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name);
inline constexpr std::string_view KIT_ANSWER_INSTALLED = "INSTALLED\n";
inline constexpr std::string_view KIT_ANSWER_OTHER = "OTHER\n";

}  // namespace velmo
