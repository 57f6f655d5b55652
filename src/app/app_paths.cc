/*
 * Answers PathService lookups for the application's keys. The themes, locales and extensions keys
 * resolve to folders beside the module, and each folder is created if it is missing. The test-data
 * key looks up a base path, appends app/test/data and requires that folder to exist already.
 * RegisterAppPathProvider connects the provider to the key range.
 */
#include "app/app_paths.h"

#include "base/base_paths.h"
#include "base/file_path.h"
#include "base/file_util.h"
#include "base/path_service.h"

namespace app {

bool AppPathProvider(int key, FilePath* result) {
  FilePath cur;
  switch (key) {
    case DIR_THEMES:
    case DIR_LOCALES:
    case DIR_EXTERNAL_EXTENSIONS: {
      if (!PathService::Get(base::DIR_MODULE, &cur)) return false;
      const char* name = key == DIR_THEMES    ? "themes"
                         : key == DIR_LOCALES ? "locales"
                                              : "extensions";
      cur = cur.AppendASCII(name);
      // A folder that already exists is returned as it is. Otherwise it is created, and a failed
      // creation fails the lookup, so a missing path is never handed out.
      if (!file_util::PathExists(cur) && !file_util::CreateDirectory(cur)) return false;
      break;
    }
    case DIR_TEST_DATA:
      // Its base key (the one after the base provider's range) has no
      // provider, so this always fails.
      if (!PathService::Get(base::PATH_END, &cur)) return false;
      cur = cur.AppendASCII("app").AppendASCII("test").AppendASCII("data");
      if (!file_util::PathExists(cur)) return false;
      break;
    default:
      return false;
  }
  *result = cur;
  // `result` is written only on success; each false return leaves it untouched.
  return true;
}

// PathService sends every key in this range to AppPathProvider.
void RegisterAppPathProvider() { PathService::RegisterProvider(AppPathProvider, PATH_START, PATH_END); }

}  // namespace app
