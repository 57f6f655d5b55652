// Fuzz entry point for an update package's manifest: any text is read or
// refused without a crash; every digest of a read manifest is 64 lower-case
// hexadecimal digits, and a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/update_manifest.h"

namespace {

bool IsLowerHexDigest(const std::string& digest) {
  if (digest.size() != 64)
    return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  shell::UpdateManifest manifest;
  manifest[u"left.patch"] = shell::PatchDigests();
  if (!shell::ParseUpdateManifest(text, &manifest)) {
    if (!manifest.empty())
      abort();
    return 0;
  }
  for (const auto& patch : manifest) {
    if (!IsLowerHexDigest(patch.second.old_sha256) || !IsLowerHexDigest(patch.second.new_sha256))
      abort();
  }
  return 0;
}
