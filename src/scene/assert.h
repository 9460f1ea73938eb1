#pragma once

#include <cstdio>
#include <cstdlib>

// BOINGY_ASSERT(condition) states an invariant of the code itself: what no input, file or player
// can make false, only a fault in the code (an index past its table, a state no path leads to).
// Input that can be wrong is checked and reported, never asserted. The checks are on where the
// build defines BOINGY_ASSERTS (the sanitizer build, which the tests use): a broken one prints
// its file, line and condition and aborts. Elsewhere the condition is compiled but never run.

namespace boingy {

#ifdef BOINGY_ASSERTS
inline constexpr bool kAssertsOn = true;
#else
inline constexpr bool kAssertsOn = false;
#endif

[[noreturn]] inline void assertion_failed(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace boingy

#ifdef BOINGY_ASSERTS
#define BOINGY_ASSERT(condition) ((condition) ? static_cast<void>(0) : ::boingy::assertion_failed(__FILE__, __LINE__, #condition))
#else
#define BOINGY_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
