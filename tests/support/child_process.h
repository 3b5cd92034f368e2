// Work done in a child process: as another user, or where a limit or a crash
// must not reach the test itself.
#pragma once

#include <sys/types.h>

#include <functional>

namespace velmo::testing {

// The user and group a test plays "another user" with.
inline constexpr uid_t NOBODY = 65534;
inline constexpr gid_t NOGROUP = 65534;

// The exit status of body run in a child process, or 128 + the signal that ended it.
int in_child(const std::function<int()>& body);

// Makes this process nobody, for good; false where it may not (not root).
bool become_nobody();

// body in a child that has become nobody: true when both succeeded.
bool as_nobody(const std::function<bool()>& body);

}  // namespace velmo::testing
