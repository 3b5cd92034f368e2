// Whether the build runs where resident memory is scarce: a DOS resident copy
// shares 640 KiB with everything else the machine runs and has no rescue to
// feed, while a copy on a Unix terminal has memory to spare and does. The
// DOS build defines VELMO_SMALL_RESIDENT; what only the roomy host needs is
// chosen here at compile time, so that the core's code reads the same on both.
#pragma once

namespace velmo {

#ifdef VELMO_SMALL_RESIDENT
inline constexpr bool small_resident = true;
#else
inline constexpr bool small_resident = false;
#endif

}  // namespace velmo
