// Fuzz entry point for zip archives (theme packs, update packages): any
// file is checked, read and extracted, or refused, without a crash, with
// nothing written outside the destination, and within the sanitizers'
// time limit (minizip never walks what a record claims past the directory).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file_path.h"
#include "platform/storage/file_name_mapping.h"
#include "utils/zip_extract.h"

namespace {

// A folder of this process for the archive and its destination, removed at
// its end (the name outlives every destructor that runs at exit).
std::string Folder() {
  static char name[] = "/tmp/zip_archive_fuzzer.XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(name))
      abort();
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(name, error);
    });
    return true;
  }();
  (void)made;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = Folder() + "/archive.zip";
  std::ofstream(archive, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const FilePath zip(platform::PlatformPath(archive));
  const FilePath dest(platform::PlatformPath(Folder() + "/dest"));
  utils::ZipLimits limits;
  limits.max_entry_bytes = 1 << 20;
  limits.max_total_bytes = 4 << 20;
  limits.max_entries = 64;
  utils::CheckZipDirectory(zip, limits);
  std::string manifest;
  utils::ReadZipEntry(zip, u"manifest.json", &manifest, limits);
  utils::UnzipToDirectory(zip, dest, limits);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name != "archive.zip" && name != "dest")
      abort();
  }
  std::filesystem::remove_all(Folder() + "/dest", error);
  return 0;
}
