/*
 * Builds patch update packages in memory. Each patched file becomes a "<name>.patch" entry made by
 * the test patch writer. A manifest listing both digests of each patch follows, unless it is left
 * out or there are no patches, and the whole entries come last, as given. The zip is written to a
 * temporary file, read back, and the file is then removed.
 */
#include "fake_service/update_package.h"

#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "shell/patch_writer_test_util.h"
#include "utils/zip_writer_test_util.h"

namespace fake_service {

std::string Sha256Hex(const std::string& data) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // Returns an empty digest when OpenSSL cannot hash.
  if (!EVP_Digest(data.data(), data.size(), bytes, &length, EVP_sha256(), nullptr))
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string digest;
  for (unsigned i = 0; i < length; ++i) {
    // Each byte gives two digits, high nibble first: 0xa5 becomes "a5".
    digest += kHex[bytes[i] >> 4];
    digest += kHex[bytes[i] & 15];
  }
  return digest;
}

std::string UpdateManifestJson(const std::vector<PatchedFile>& patched) {
  nlohmann::json patches = nlohmann::json::object();
  for (const PatchedFile& file : patched) {
    // Keyed like the zip entry, so "app" is listed as "app.patch".
    patches[file.name + ".patch"] = {{"old_sha256", Sha256Hex(file.old_bytes)},
                                     {"new_sha256", Sha256Hex(file.new_bytes)}};
  }
  return nlohmann::json({{"patches", patches}}).dump();
}

std::string MakeUpdatePackage(const UpdatePackageContents& contents) {
  utils::testing_zip::Entries entries;
  for (const PatchedFile& file : contents.patched) {
    entries.push_back(
        {file.name + ".patch", shell::testing_patch::MakePatch(file.old_bytes, file.new_bytes)});
  }
  // The manifest is written only when there is at least one patch.
  if (!contents.without_manifest && !contents.patched.empty())
    entries.push_back({"manifest.json", UpdateManifestJson(contents.patched)});
  entries.insert(entries.end(), contents.whole.begin(), contents.whole.end());
  char path[] = "/tmp/wuzo_update_package_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return std::string();
  // mkstemp only reserves a unique name; MakeZip writes by path, so the descriptor is closed at
  // once.
  close(fd);
  std::string bytes;
  if (utils::testing_zip::MakeZip(path, entries)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(path);
  // Stays empty when MakeZip failed, since nothing was read.
  return bytes;
}

}  // namespace fake_service
