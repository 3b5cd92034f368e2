// The name a resident copy answers to when another copy, or a program of the
// kit, asks whether velmo is installed.
#pragma once

namespace velmo {

inline constexpr char PROGRAM_NAME[] = "ZefVELMO";

}  // namespace velmo
