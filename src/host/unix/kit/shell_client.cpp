/*
 * Carries out the shell's add and list commands by asking a running copy and turning its answer
 * into output and an exit status. Both commands build a request and hand it to ask_resident, which
 * tries this terminal's copy first and then the sockets in the runtime directories. Failures are
 * printed to stderr where they are found, and give status 1.
 */
#include "host/unix/kit/shell_client.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "host/unix/kit/kit_protocol.h"
#include "io/task_record.h"
#include "resident/program_name.h"

namespace velmo {

namespace {

// A copy answers at once, but may be busy relaying a burst of output.
constexpr std::chrono::milliseconds SHELL_ANSWER_DEADLINE{2000};

int fail(const char* message) {
  std::fprintf(stderr, "velmo: %s\n", message);
  return 1;
}

const char* refusal_message(KitRefusal why) {
  switch (why) {
    case KitRefusal::LIST_FULL: return "the list is full";
    case KitRefusal::POPUP_OPEN: return "the list is popped up; close it first";
    case KitRefusal::CONTROL_IN_TEXT: return "the text holds a control character";
    case KitRefusal::NO_GLYPH: return "the text holds a character that the list cannot show";
    case KitRefusal::EMPTY_TEXT: return "the text of the task is empty";
    case KitRefusal::BUSY:
    case KitRefusal::NOT_HOLDING: return "the list is busy in another terminal";
    case KitRefusal::NOT_LOADED:
      return "the list file is loaded at the first pop-up: pop the list up once first";
  }
  return "refused";
}

// The copy of this terminal, asked as the installed check asks, else the
// first copy in the runtime directories that takes the request, and its answer.
std::optional<std::string> ask_resident(std::uint8_t hotkey, std::string_view request,
                                        const KitPlaces& places, int& status) {
  // Stays 1 unless a copy takes the request. When none is returned the message has already been
  // printed, so callers just pass the status on.
  status = 1;
  std::vector<std::string> sockets;
  if (std::optional<std::string> own = find_installed(hotkey, PROGRAM_NAME, places.kit_chain))
    sockets.push_back(*own);
  // The directories usually list this terminal's own socket again; comparing with the front entry
  // keeps it from being asked twice.
  for (const std::string& directory : places.runtime_directories)
    for (std::string& socket : kit_sockets_in(directory))
      if (sockets.empty() || socket != sockets.front()) sockets.push_back(std::move(socket));
  for (const std::string& socket : sockets) {
    std::optional<std::string> answer = kit_exchange(socket, request, SHELL_ANSWER_DEADLINE);
    // Silence or OTHER moves on to the next socket, but a refusal ends the search: that copy has
    // this hotkey, and its reason is what the user needs to see.
    if (!answer || *answer == KIT_ANSWER_OTHER) continue;
    if (std::optional<KitRefusal> why = kit_refusal_of(*answer)) {
      fail(refusal_message(*why));
      return std::nullopt;
    }
    status = 0;
    return answer;
  }
  fail("no velmo with this hotkey is running");
  return std::nullopt;
}

}  // namespace

int add_from_shell(std::uint8_t hotkey, std::string_view utf8_text, const KitPlaces& places) {
  std::string text;
  // The text goes to CP437 and back to UTF-8 for the request, so a character without a glyph is
  // reported here before any copy is asked.
  switch (utf8_to_cp437(utf8_text, DESCRIPTION_LENGTH, text)) {
    case Cp437Conversion::CONVERTED: break;
    case Cp437Conversion::CONTROL_CHARACTER: return fail(refusal_message(KitRefusal::CONTROL_IN_TEXT));
    case Cp437Conversion::NO_GLYPH: return fail(refusal_message(KitRefusal::NO_GLYPH));
  }
  // True for an empty text and for one of spaces only.
  if (text.find_first_not_of(' ') == std::string::npos)
    return fail(refusal_message(KitRefusal::EMPTY_TEXT));
  // Cut to the field here already, so that the request stays one short line.
  int status = 1;
  std::optional<std::string> answer =
      ask_resident(hotkey, kit_add_request(hotkey, PROGRAM_NAME, cp437_string_to_utf8(text)),
                   places, status);
  if (!answer) return status;
  // An empty reply from a copy that closed without answering also ends here, since ask_resident
  // passes it on as taken.
  if (*answer != KIT_ANSWER_ADDED) return fail("the resident velmo did not answer");
  return 0;
}

int list_from_shell(std::uint8_t hotkey, const KitPlaces& places) {
  int status = 1;
  std::optional<std::string> answer =
      ask_resident(hotkey, kit_list_request(hotkey, PROGRAM_NAME), places, status);
  if (!answer) return status;
  std::optional<std::vector<std::string>> lines = kit_tasks_of(*answer);
  if (!lines) return fail("the resident velmo's answer was cut short");
  for (const std::string& line : *lines) std::printf("%s\n", line.c_str());
  // printf only fills a buffer, so a failed write, such as to a full disk, may not show until the
  // flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace velmo
