// ThreadSanitizer's suppressions for the test programs and the fake service.
//
// Debian's libcpp-httplib is built without the sanitizer: its thread pool's
// function-local statics are published through an inlined guard check that
// the sanitizer cannot see, so their first use from a second worker reads as
// a race. Only frames inside that library are waived; our own code, and what
// it shares with the library's threads, stays checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "race:libcpp-httplib.so\n";
}
#endif
