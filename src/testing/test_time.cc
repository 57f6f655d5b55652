#include "testing/test_time.h"

#include <stdlib.h>

namespace wuzo_testing {

namespace {

// How many times slower the sanitizer runtime makes the threads and
// processes tests wait on.
#if defined(__SANITIZE_THREAD__)
const int kSanitizerSlowdown = 5;
#elif defined(__SANITIZE_ADDRESS__)
const int kSanitizerSlowdown = 3;
#else
const int kSanitizerSlowdown = 1;
#endif

}  // namespace

int TestTimeFactor() {
  const char* factor = getenv("WUZO_TEST_TIME_FACTOR");
  const long value = factor ? strtol(factor, nullptr, 10) : 1;
  return value >= 1 && value <= 100 ? static_cast<int>(value) : 1;
}

int StretchedMs(int quiet_ms) { return quiet_ms * kSanitizerSlowdown * TestTimeFactor(); }

}  // namespace wuzo_testing
