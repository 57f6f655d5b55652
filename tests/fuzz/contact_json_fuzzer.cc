// Fuzz entry point for the service's contact object: any JSON object reads
// into a contact without a crash, and what the contact then sends reads
// back into a contact that sends exactly the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/values.h"
#include "contact/contact.h"
#include "contact/contact_json.h"

namespace {

std::unique_ptr<DictionaryValue> ReadObject(const std::string& text) {
  std::unique_ptr<Value> root(JSONReader::Read(text, false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return nullptr;
  return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(root.release()));
}

// What `contact` sends, as text.
std::string Sent(ContactWithData* contact) {
  DictionaryValue json;
  contact::BuildContactJson(contact, &json);
  std::string text;
  JSONWriter::Write(&json, false, &text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<DictionaryValue> reply =
      ReadObject(std::string(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  ContactWithData contact;
  contact::ParseContactJson(*reply, &contact);
  const std::string sent = Sent(&contact);

  std::unique_ptr<DictionaryValue> again = ReadObject(sent);
  if (!again) abort();
  ContactWithData copy;
  contact::ParseContactJson(*again, &copy);
  if (Sent(&copy) != sent) abort();
  return 0;
}
