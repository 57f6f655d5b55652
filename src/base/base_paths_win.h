// The path provider that asks the platform for the program's file names.
#ifndef WUZO_BASE_BASE_PATHS_WIN_H_
#define WUZO_BASE_BASE_PATHS_WIN_H_

class FilePath;

namespace base {

// Answers FILE_EXE and FILE_MODULE (the program's module file name, at most
// MAX_PATH characters); false for every other key.
bool PathProviderWin(int key, FilePath* result);

}  // namespace base

#endif  // WUZO_BASE_BASE_PATHS_WIN_H_
