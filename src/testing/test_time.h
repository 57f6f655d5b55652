// Time bounds for tests that wait on other threads or whole processes.
//
// Such a bound is a hang guard: it stops a test whose event never comes. It is
// chosen for a quiet machine and a plain build; sanitizer builds run several
// times slower, and so does everything on a machine loaded beyond its cores,
// where $WUZO_TEST_TIME_FACTOR (a whole number, 1 by default) says by how much.
#ifndef WUZO_TESTING_TEST_TIME_H_
#define WUZO_TESTING_TEST_TIME_H_

namespace wuzo_testing {

// $WUZO_TEST_TIME_FACTOR, or 1 when it is unset or out of 1..100.
int TestTimeFactor();

// `quiet_ms` (a bound on a quiet machine in a plain build) stretched by the
// sanitizer's slow-down and by TestTimeFactor().
int StretchedMs(int quiet_ms);

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_TEST_TIME_H_
