// Included first by the portability check. The C++ standard library of a
// glibc system is configured for GNU extensions and calls two of them from
// its own headers (futex waits, clock-based condition waits); they are
// declared here so that a strict POSIX compile of velmo's own code gets past
// the library's headers. velmo's code never calls them.
#include <pthread.h>
#include <time.h>

extern "C" long syscall(long number, ...) noexcept;
extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*) noexcept;
extern "C" int pthread_mutex_clocklock(pthread_mutex_t*, clockid_t, const struct timespec*) noexcept;
