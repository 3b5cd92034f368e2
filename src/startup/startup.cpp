/*
 * Turns the command line into a StartupPlan and, on the way, into the settings of v. Both entry
 * points share one reader and differ in whether words such as --help count as actions or as
 * switches.
 */
#include "startup/startup.h"

#include "startup/switches.h"

namespace velmo {

namespace {

StartupPlan read_into(int argc, const char* const* argv, VelmoState& v, ActionWords action_words) {
  ArgumentWords words = split_arguments(argc, argv, action_words);
  StartupPlan plan;
  plan.action = words.action;
  plan.program = std::move(words.program);
  plan.task_text = std::move(words.task_text);

  store_help_arrow(v.help_image);
  v.settings.base_name_offset = 0;
  // Read left to right, so the last accepted F= is the one that stands.
  for (const std::string& word : words.switches) plan.messages += read_switch(word, v);
  return plan;
}

}  // namespace

StartupPlan read_arguments(int argc, const char* const* argv, VelmoState& v) {
  return read_into(argc, argv, v, ActionWords::Taken);
}

StartupPlan read_switches_only(int argc, const char* const* argv, VelmoState& v) {
  return read_into(argc, argv, v, ActionWords::ReadAsSwitches);
}

}  // namespace velmo
