// Fuzz entry point for the service's "upgrade.json" reply: any body is read
// as an offer or refused without a crash; a read offer is a patch exactly
// when the reply announces a patch size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/json/json_reader.h"
#include "base/values.h"
#include "shell/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  shell::UpdateOffer offer;
  if (!shell::ParseUpdateReply(body, &offer)) {
    if (offer.check_succeeded) abort();
    return 0;
  }
  std::unique_ptr<Value> root(JSONReader::Read(body.c_str(), false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY) || !offer.check_succeeded ||
      offer.patch_available != static_cast<DictionaryValue*>(root.get())->HasKey(u"patch_file_size"))
    abort();
  return 0;
}
