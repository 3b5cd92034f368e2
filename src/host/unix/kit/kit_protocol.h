// How resident copies find each other: each listens on a Unix socket in the
// private runtime directory, and COMMAND's environment carries the chain of
// sockets (VELMO_KIT, colon-separated, newest first). A copy counts as installed
// only when it is the same program with the same hotkey, asked from its own
// terminal.
//
// One request line goes in, one answer line comes out, and the connection ends.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

inline constexpr char KIT_VARIABLE[] = "VELMO_KIT";

// The whole wait for every peer on the chain together: a stalled or trickling
// peer costs the start-up this much at most.
inline constexpr std::chrono::milliseconds KIT_ANSWER_DEADLINE{500};

// Asks every live socket on the chain the name query, all at once; true when
// one answers for this name and hotkey. Sockets whose peer is another user,
// dead sockets and peers that have not answered by the deadline are ignored.
bool query_installed(std::uint8_t hotkey_scan_code, std::string_view program_name,
                     const char* kit_chain);

// The chain with a new socket in front.
std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain);

// The request and answer lines, shared by both ends.
std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name);
inline constexpr std::string_view KIT_ANSWER_INSTALLED = "INSTALLED\n";
inline constexpr std::string_view KIT_ANSWER_OTHER = "OTHER\n";

// How each end reads the other's line: a copy claims only the query made for
// its own name and hotkey, and only that exact answer counts as a yes.
bool kit_query_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                       std::string_view program_name);
bool kit_answer_is_installed(std::string_view answer);

// The connected peer's process, when it runs as this user; false for anyone
// else or when the system cannot tell.
bool kit_peer_is_same_user(int fd, pid_t* pid = nullptr);

}  // namespace velmo
