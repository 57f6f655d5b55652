/*
 * Stores a value tree as JSON text in a string the caller owns and reads it back, handing the work
 * to JSONWriter and JSONReader. A null writable pointer makes Serialize fail, and a null read
 * pointer makes Deserialize return null.
 */
#include "base/json/json_value_serializer.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"

JSONStringValueSerializer::JSONStringValueSerializer(std::string* json_string)
    : json_string_(json_string), writable_string_(json_string) {}

JSONStringValueSerializer::JSONStringValueSerializer(const std::string& json_string)
    : json_string_(&json_string), writable_string_(nullptr) {}

JSONStringValueSerializer::~JSONStringValueSerializer() = default;

bool JSONStringValueSerializer::Serialize(const Value& root) {
  if (!writable_string_)
    return false;
  // JSONWriter::Write clears the string first, so the old text is replaced rather than appended
  // to.
  JSONWriter::Write(&root, pretty_print_, writable_string_);
  return true;
}

Value* JSONStringValueSerializer::Deserialize(int* error_code, std::string* error_message) {
  if (!json_string_)
    return nullptr;
  return JSONReader::ReadAndReturnError(*json_string_, allow_trailing_comma_, error_code,
                                        error_message);
}
