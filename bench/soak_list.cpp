/*
 * Models what the soak's typing should leave behind, both in the list file and in the description
 * field. Tasks, starting from the default one, are turned into the expected file bytes, and a
 * mismatch with the real file is described by its record. DescriptionEdit replays single keys on a
 * text that stays 48 characters wide.
 */
#include "soak_list.h"

namespace velmo::bench {

namespace {
// CR LF is 2 bytes, and the fields with their zeros are 6, 4, 49, 6 and 6: 73 in all.
constexpr std::size_t RECORD_BYTES = 73;
}

std::vector<SoakTask> default_list(const std::string& today) {
  std::string description = "Update Things-To-Do List";
  description.resize(DESCRIPTION_WIDTH, ' ');
  return {SoakTask{today, "A1*", description, "00:15", today}};
}

std::string list_file_bytes(const std::vector<SoakTask>& tasks) {
  std::string bytes;
  for (const SoakTask& task : tasks) {
    bytes += "\r\n";
    for (const std::string* field : {&task.entered, &task.priority, &task.description, &task.time,
                                     &task.due})
      (bytes += *field) += '\0';
  }
  return bytes;
}

std::string describe_file_difference(const std::string& expected, const std::string& actual) {
  std::string text = "expected " + std::to_string(expected.size()) + " bytes (" +
                     std::to_string(expected.size() / RECORD_BYTES) + " records), found " +
                     std::to_string(actual.size());
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (at == expected.size() && at == actual.size()) return text + "; the same bytes";
  const std::size_t record = at / RECORD_BYTES;
  auto shown = [record](const std::string& bytes) {
    // If one file is a prefix of the other, the shorter may end before this record; the clamp then
    // yields an empty piece, where substr would throw.
    std::string piece = bytes.substr(std::min(bytes.size(), record * RECORD_BYTES), RECORD_BYTES);
    for (char& c : piece)
      if (static_cast<unsigned char>(c) < 0x20) c = '.';
    return "\"" + piece + "\"";
  };
  return text + "; first difference at byte " + std::to_string(at) + " (record " +
         std::to_string(record) + ")\n      expected " + shown(expected) + "\n      found    " +
         shown(actual);
}

void DescriptionEdit::type(char c) {
  // Runs from the right end down, so that each character is copied before it is overwritten.
  if (insert_)
    for (int k = DESCRIPTION_WIDTH - 1; k > index_; --k) text_[k] = text_[k - 1];
  text_[index_++] = c;
}

void DescriptionEdit::del() {
  for (int k = index_; k < DESCRIPTION_WIDTH - 1; ++k) text_[k] = text_[k + 1];
  text_[DESCRIPTION_WIDTH - 1] = ' ';
}

}  // namespace velmo::bench
