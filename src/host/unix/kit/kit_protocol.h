// How resident copies find each other: each listens on a Unix socket in the
// private runtime directory, and COMMAND's environment carries the chain of
// sockets (VELMO_KIT, colon-separated, newest first). A copy counts as installed
// only when it is the same program with the same hotkey, asked from its own
// terminal.
//
// One request line goes in, one answer comes out (one line, or for the list a
// line that counts the lines after it), and the connection ends. Besides the
// name query, the shell's velmo --add and --list send requests addressed the
// same way (name and hotkey), which any copy with that hotkey serves to any
// process of the same user, as does the hand-over of the list between terminals.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The socket of the copy that answers the name query for this name and
// hotkey, asked as query_installed asks; none when no copy does.
std::optional<std::string> find_installed(std::uint8_t hotkey_scan_code,
                                          std::string_view program_name, const char* kit_chain);

// More than the longest list's answer (100 lines of 76 characters of up to
// three bytes).
inline constexpr std::size_t KIT_EXCHANGE_ANSWER_LIMIT = 64 * 1024;

// One request to one copy's socket and its whole answer (read up to the
// copy's closing), within the deadline; none when the socket is dead, another
// user's, or the answer does not come in time.
std::optional<std::string> kit_exchange(const std::string& socket_path, std::string_view request,
                                        std::chrono::milliseconds deadline);

// The chain with a new socket in front.
std::string extend_kit_chain(const std::string& socket_path, const char* kit_chain);

// The request and answer lines, shared by both ends.
std::string kit_name_query(std::uint8_t hotkey_scan_code, std::string_view program_name);
inline constexpr std::string_view KIT_ANSWER_INSTALLED = "INSTALLED\n";
inline constexpr std::string_view KIT_ANSWER_OTHER = "OTHER\n";

// The shell's requests: a task's text (UTF-8, no line break) to add, and the list.
std::string kit_add_request(std::uint8_t hotkey_scan_code, std::string_view program_name,
                            std::string_view text);
std::string kit_list_request(std::uint8_t hotkey_scan_code, std::string_view program_name);
// The text of an add request addressed to this name and hotkey; none for any other line.
std::optional<std::string_view> kit_add_text(std::string_view request,
                                             std::uint8_t hotkey_scan_code,
                                             std::string_view program_name);
bool kit_list_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                      std::string_view program_name);

// A hotkey in another terminal asks the copy whose pop-up holds the list to
// close it and let it go; CLOSING says it will, at once.
std::string kit_hand_over_request(std::uint8_t hotkey_scan_code, std::string_view program_name);
bool kit_hand_over_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                           std::string_view program_name);
inline constexpr std::string_view KIT_ANSWER_CLOSING = "CLOSING\n";

// Every socket in the runtime directory that may be a copy's (kit-*.sock), for
// the shell's requests from outside any velmo terminal.
std::vector<std::string> kit_sockets_in(const std::string& runtime_directory);

// Why a copy did not do what the shell asked; each travels as "REFUSED WORD\n".
enum class KitRefusal {
  LIST_FULL,
  POPUP_OPEN,
  CONTROL_IN_TEXT,
  NO_GLYPH,
  EMPTY_TEXT,
  NOT_LOADED,
  BUSY,        // the pop-up holding the list is inside a step that cannot be left
  NOT_HOLDING  // asked for the list, the copy has no pop-up open
};
inline constexpr std::string_view KIT_ANSWER_ADDED = "ADDED\n";
std::string kit_refusal_answer(KitRefusal why);
std::optional<KitRefusal> kit_refusal_of(std::string_view answer);
// The list's answer: "TASKS n\n" and n lines of UTF-8 text. Reading it gives
// the lines (each without its "\n") only when the answer is whole.
std::string kit_tasks_answer(const std::vector<std::string>& lines);
std::optional<std::vector<std::string>> kit_tasks_of(std::string_view answer);

// How each end reads the other's line: a copy claims only the query made for
// its own name and hotkey, and only that exact answer counts as a yes.
bool kit_query_is_mine(std::string_view request, std::uint8_t hotkey_scan_code,
                       std::string_view program_name);
bool kit_answer_is_installed(std::string_view answer);

// The connected peer's process, when it runs as this user; false for anyone
// else or when the system cannot tell.
bool kit_peer_is_same_user(int fd, pid_t* pid = nullptr);

}  // namespace velmo
