/*
 * Finds the running binary's path and the program folder, each worked out once and kept for the
 * life of the process. It also builds subfolders under "<program folder>/device" and creates them
 * on demand.
 */
#include "platform/kernel/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// Stops at one character, so the root "/" stays a valid path.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void MakeDirectories(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    // Calls mkdir on every prefix that ends at a slash and on the full path, ignoring errors such
    // as a folder that already exists. For "/a/b" it makes "/a" and then "/a/b".
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

}  // namespace

const std::string& ExecutablePath() {
  static const std::string* path = [] {
    char buf[PATH_MAX];
    // readlink does not add a terminating zero, so n bounds the copy; when readlink fails the path
    // is empty.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return new std::string(n > 0 ? std::string(buf, n) : std::string());
  }();
  return *path;
}

const std::string& ProgramFolder() {
  static const std::string* folder = [] {
    const char* env = getenv("WUZO_PROGRAM_DIR");
    // A set, non-empty WUZO_PROGRAM_DIR wins. It is resolved to an absolute path when realpath
    // succeeds and used as given otherwise.
    if (env && *env) {
      char resolved[PATH_MAX];
      if (realpath(env, resolved)) return new std::string(StripTrailingSlashes(resolved));
      return new std::string(StripTrailingSlashes(env));
    }
    const std::string& exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    // Otherwise the binary's folder is used; a binary directly under "/" or an empty path gives
    // "/".
    return new std::string(slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash));
  }();
  return *folder;
}

std::string DeviceFolder(const std::string& sub) {
  // Example: with program folder "/p", DeviceFolder("run/") builds "/p/device/run/", which is
  // trimmed to "/p/device/run".
  std::string path = ProgramFolder() + "/device/" + sub;
  path = StripTrailingSlashes(path);
  MakeDirectories(path);
  return path;
}

}  // namespace platform
