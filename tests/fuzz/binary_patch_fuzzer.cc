// Fuzz entry point for the update's binary patcher: any patch, with any old
// file, must be refused or applied without reading or writing out of bounds,
// and an applied patch gives exactly the size its header declared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/binary_patcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  // The first two bytes give the old file's length; it and the patch follow.
  size_t old_size = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  const char* rest = reinterpret_cast<const char*>(data + 2);
  const std::string old_data(rest, old_size);
  const std::string patch(rest + old_size, size - 2 - old_size);
  shell::PatchOutput out;
  std::string error;
  if (shell::PatchBytes(old_data, patch, &out, &error, 1 << 20)) {
    uint64_t declared = 0;
    for (int i = 6; i >= 0; --i)
      declared = declared << 8 | static_cast<unsigned char>(patch[24 + i]);
    if (out.size() != declared || !error.empty())
      abort();
  } else if (error.empty()) {
    abort();
  }
  return 0;
}
