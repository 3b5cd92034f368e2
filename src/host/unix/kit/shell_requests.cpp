#include "host/unix/kit/shell_requests.h"

#include <ctime>
#include <vector>

#include "console/cp437.h"
#include "editor/shell_tasks.h"
#include "host/unix/kit/kit_protocol.h"

namespace velmo {

namespace {

std::string answer_for(ShellAddResult result) {
  switch (result) {
    case ShellAddResult::ADDED: return std::string(KIT_ANSWER_ADDED);
    case ShellAddResult::LIST_FULL: return kit_refusal_answer(KitRefusal::LIST_FULL);
    case ShellAddResult::NOT_LOADED_YET: return kit_refusal_answer(KitRefusal::NOT_LOADED);
    case ShellAddResult::CONTROL_IN_TEXT: return kit_refusal_answer(KitRefusal::CONTROL_IN_TEXT);
    case ShellAddResult::EMPTY_TEXT: return kit_refusal_answer(KitRefusal::EMPTY_TEXT);
  }
  // A value outside the enumerators ends here and is refused, not reported as added.
  return kit_refusal_answer(KitRefusal::CONTROL_IN_TEXT);
}

}  // namespace

// The caller has checked the text already, but it is checked again here: the
// socket is the only door into the list, and the list file takes what it gets.
std::string ListRequests::add_task(std::string_view utf8_text) {
  std::string text;
  switch (utf8_to_cp437(utf8_text, DESCRIPTION_LENGTH, text)) {
    case Cp437Conversion::CONVERTED: break;
    case Cp437Conversion::CONTROL_CHARACTER: return kit_refusal_answer(KitRefusal::CONTROL_IN_TEXT);
    case Cp437Conversion::NO_GLYPH: return kit_refusal_answer(KitRefusal::NO_GLYPH);
  }
  if (!take()) return kit_refusal_answer(KitRefusal::POPUP_OPEN);
  const ShellAddResult result = add_task_from_shell(state_, clock_, text);
  if (shared_ != nullptr) {
    if (result == ShellAddResult::ADDED)
      shared_->put_back(std::time(nullptr));
    else
      shared_->let_go();
  }
  return answer_for(result);
}

// The list as it is on disk, taken for the moment of the request: a pop-up
// here or in any other terminal has it to itself.
bool ListRequests::take() {
  if (popup_open_()) return false;
  return shared_ == nullptr || shared_->take();
}

std::string ListRequests::hand_over_list() {
  if (hand_over_ && hand_over_()) return std::string(KIT_ANSWER_CLOSING);
  return kit_refusal_answer(popup_open_() ? KitRefusal::BUSY : KitRefusal::NOT_HOLDING);
}

std::string ListRequests::list_tasks() {
  if (!take()) return kit_refusal_answer(KitRefusal::POPUP_OPEN);
  const bool ready = list_ready_for_shell(state_, clock_);
  if (shared_ != nullptr) shared_->let_go();
  if (!ready) return kit_refusal_answer(KitRefusal::NOT_LOADED);
  const EditorState& e = state_.editor;
  std::vector<std::string> lines;
  for (int position = 0; position < e.task_count; ++position) {
    char line[TASK_LINE_SIZE];
    task_line(e.task_at(position), line);
    lines.push_back(cp437_string_to_utf8(line));
  }
  return kit_tasks_answer(lines);
}

}  // namespace velmo
