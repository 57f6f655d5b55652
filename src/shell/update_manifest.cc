/*
 * Turns a package's manifest text into a map from patch names to their two digests. Any failed
 * check gives false and an empty map; a document without "patches" gives true and an empty map.
 */
#include "shell/update_manifest.h"

#include <memory>

#include "base/json/json_reader.h"
#include "base/values.h"
#include "shell/sha256_hex.h"

namespace shell {

const char16_t kUpdateManifestName[] = u"manifest.json";

namespace {

// One digest member of a patch's record, made lower-case.
bool ReadDigest(const DictionaryValue& record, const std::u16string& key, std::string* out) {
  Value* value = nullptr;
  std::string text;
  return record.GetByKey(key, &value) && value->GetAsString(&text) && ReadSha256Hex(text, out);
}

}  // namespace

bool ParseUpdateManifest(const std::string& json, UpdateManifest* manifest) {
  // Cleared first, so every early false return leaves the caller an empty manifest.
  manifest->clear();
  std::unique_ptr<Value> root(JSONReader::Read(json, false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY))
    return false;
  Value* patches = nullptr;
  // Without a "patches" member the manifest is valid but vouches for no patch.
  if (!static_cast<DictionaryValue*>(root.get())->GetByKey(u"patches", &patches))
    return true;
  if (!patches->IsType(Value::TYPE_DICTIONARY))
    return false;
  const DictionaryValue* list = static_cast<DictionaryValue*>(patches);
  // Filled apart and swapped in only once every record passes, so a good record beside a bad one
  // never reaches the caller.
  UpdateManifest read;
  for (auto it = list->begin_keys(); it != list->end_keys(); ++it) {
    const Value* record = it.value();
    PatchDigests digests;
    if (!record->IsType(Value::TYPE_DICTIONARY) ||
        !ReadDigest(*static_cast<const DictionaryValue*>(record), u"old_sha256",
                    &digests.old_sha256) ||
        !ReadDigest(*static_cast<const DictionaryValue*>(record), u"new_sha256",
                    &digests.new_sha256))
      return false;
    read[*it] = digests;
  }
  manifest->swap(read);
  return true;
}

}  // namespace shell
