// How many times slower a program runs in the build checked by the address
// and undefined-behaviour sanitizers than in the ordinary build. The time
// limits a test keeps itself (a test that ends itself rather than hang, a
// round with no progress) are that many times longer there, as are the
// ctest limits (quilla_time_limit in cmake/Quilla.cmake): a hang still ends
// the test, a checked build's pace does not.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kCheckedBuildSlowdown = 5;
#else
inline constexpr int kCheckedBuildSlowdown = 1;
#endif
