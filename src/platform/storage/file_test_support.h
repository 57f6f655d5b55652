// For tests: a temporary folder removed at the end of the test, with helpers
// that read and make files in it through Linux calls, so the code under test
// is checked against the real file system.
#ifndef WUZO_PLATFORM_FILE_TEST_SUPPORT_H_
#define WUZO_PLATFORM_FILE_TEST_SUPPORT_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/storage/file_name_mapping.h"

namespace platform {

class ScopedTestFolder {
 public:
  ScopedTestFolder() {
    char templ[] = "/tmp/wuzo_test_XXXXXX";
    if (mkdtemp(templ)) path_ = templ;
  }
  ~ScopedTestFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedTestFolder(const ScopedTestFolder&) = delete;
  ScopedTestFolder& operator=(const ScopedTestFolder&) = delete;

  bool valid() const { return !path_.empty(); }
  // The Linux path of `name` in the folder ("" for the folder itself).
  std::string Native(const std::string& name = "") const {
    return name.empty() ? path_ : path_ + "/" + name;
  }
  // The platform form ("\tmp\wuzo_test_x\name").
  std::u16string Wide(const std::string& name = "") const { return PlatformPath(Native(name)); }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Native(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool MakeDir(const std::string& name) const { return mkdir(Native(name).c_str(), 0755) == 0; }
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat(Native(name).c_str(), &st) == 0;
  }

 private:
  std::string path_;
};

}  // namespace platform

#endif  // WUZO_PLATFORM_FILE_TEST_SUPPORT_H_
