// How many rounds a stress test runs in this build. Every build runs enough rounds to show the
// fault the test looks for; a nightly build (ORDALIS_NIGHTLY) runs the full count, and a
// sanitized build, where every fork and every model read costs many times more, runs fewer.
#pragma once

#include <algorithm>

inline int kglTestRepeats(int full, int daily, int sanitized)
{
#if defined(ORDALIS_NIGHTLY)
    (void)daily;
    (void)sanitized;
    return full;
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)daily;
    return std::min(full, sanitized);
#else
    (void)sanitized;
    return std::min(full, daily);
#endif
}
