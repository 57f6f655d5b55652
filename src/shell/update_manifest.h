// The manifest of an update package: a "manifest.json" at the package's top
// level, never installed, that vouches for each patch with the SHA-256
// digests of the file it was made for and of the file it makes:
//
//   {"patches": {"wuzo.exe.patch": {"old_sha256": "<64 hex digits>",
//                                   "new_sha256": "<64 hex digits>"}}}
//
// Member names are the patch items' names, taken literally. A package
// without a manifest installs unchecked, as packages always have.
#ifndef WUZO_SHELL_UPDATE_MANIFEST_H_
#define WUZO_SHELL_UPDATE_MANIFEST_H_

#include <map>
#include <string>

#include "shell/binary_patcher.h"

namespace shell {

// The manifest's name in the package.
extern const char16_t kUpdateManifestName[];

// Patch item name -> its digests.
typedef std::map<std::u16string, PatchDigests> UpdateManifest;

// Reads a manifest. False for anything but a JSON object whose "patches"
// (when present) is an object of objects each holding both digests as 64
// hexadecimal digits; `manifest` is then left empty.
bool ParseUpdateManifest(const std::string& json, UpdateManifest* manifest);

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_MANIFEST_H_
