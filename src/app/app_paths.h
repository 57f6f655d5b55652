// The application's path keys for PathService, answered by AppPathProvider
// once RegisterAppPathProvider has run. The folders beside the executable
// are created when first asked for.
#ifndef WUZO_APP_APP_PATHS_H_
#define WUZO_APP_APP_PATHS_H_

class FilePath;

namespace app {

enum {
  PATH_START = 2000,
  DIR_THEMES,               // module folder + "themes"
  DIR_LOCALES,              // module folder + "locales"
  DIR_EXTERNAL_EXTENSIONS,  // module folder + "extensions"
  DIR_TEST_DATA,            // never answered here
  PATH_END
};

// Registers AppPathProvider for the keys PATH_START to PATH_END (excluded).
void RegisterAppPathProvider();

// The folder for `key`, created when missing; false for an unknown key, an
// unknown module folder or a folder that cannot be created.
bool AppPathProvider(int key, FilePath* result);

}  // namespace app

#endif  // WUZO_APP_APP_PATHS_H_
