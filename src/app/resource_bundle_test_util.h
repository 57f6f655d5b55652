// Tests that draw text or read resources share one bundle per test program.
#ifndef WUZO_APP_RESOURCE_BUNDLE_TEST_UTIL_H_
#define WUZO_APP_RESOURCE_BUNDLE_TEST_UTIL_H_

#include "app/resource_bundle.h"

// Initializes the shared bundle on the first call.
inline void EnsureResourceBundleForTesting() {
  static const bool initialized = [] {
    ResourceBundle::InitSharedInstance(u"en-US");
    return true;
  }();
  (void)initialized;
}

#endif  // WUZO_APP_RESOURCE_BUNDLE_TEST_UTIL_H_
