// Patch update packages as the service publishes them: a zip whose top
// level holds "<name>.patch" for each patched file, vouched for in
// "manifest.json" with the SHA-256 digests of its old and its new version,
// and the whole files and folders the update replaces.
#ifndef FAKE_SERVICE_UPDATE_PACKAGE_H_
#define FAKE_SERVICE_UPDATE_PACKAGE_H_

#include <string>
#include <utility>
#include <vector>

namespace fake_service {

struct PatchedFile {
  std::string name;  // the installed file's name
  std::string old_bytes;
  std::string new_bytes;
};

struct UpdatePackageContents {
  std::vector<PatchedFile> patched;
  // Zip entries taken as they are; a name ending with "/" is a folder.
  std::vector<std::pair<std::string, std::string>> whole;
  // Leaves the manifest out, as packages made before it had none.
  bool without_manifest = false;
};

// Lower-case hex SHA-256 of `data`.
std::string Sha256Hex(const std::string& data);

// The "manifest.json" that vouches for `patched`.
std::string UpdateManifestJson(const std::vector<PatchedFile>& patched);

// The package's bytes; empty when it could not be made.
std::string MakeUpdatePackage(const UpdatePackageContents& contents);

}  // namespace fake_service

#endif  // FAKE_SERVICE_UPDATE_PACKAGE_H_
