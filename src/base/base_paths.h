// The foundation's path keys for PathService, and the provider that derives
// directories from them.
#ifndef WUZO_BASE_BASE_PATHS_H_
#define WUZO_BASE_BASE_PATHS_H_

class FilePath;

namespace base {

enum BasePathKey {
  PATH_START = 0,
  DIR_CURRENT = 1,  // the current directory: the executable's directory here
  DIR_EXE,          // the directory of FILE_EXE
  DIR_MODULE,       // the directory of FILE_MODULE
  DIR_TEMP,         // the temporary directory
  FILE_EXE,         // the executable's full path
  FILE_MODULE,      // the full path of the module holding this code
  PATH_END
};

// Answers DIR_EXE, DIR_MODULE and DIR_TEMP; false for every other key.
bool PathProvider(int key, FilePath* result);

}  // namespace base

#endif  // WUZO_BASE_BASE_PATHS_H_
