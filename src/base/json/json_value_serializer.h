// Serializers: a value tree written to and read from some storage.
//
// JSONStringValueSerializer keeps its JSON text in a string the caller owns.
// One made over a const string is read-only: Serialize refuses to touch it.
#ifndef WUZO_BASE_JSON_JSON_VALUE_SERIALIZER_H_
#define WUZO_BASE_JSON_JSON_VALUE_SERIALIZER_H_

#include <string>

class Value;

class ValueSerializer {
 public:
  virtual ~ValueSerializer() = default;

  // Writes `root`; false when the storage cannot be written.
  virtual bool Serialize(const Value& root) = 0;
  // The tree read back, owned by the caller, or null with the reader's
  // error code and message where asked (either may be null).
  virtual Value* Deserialize(int* error_code, std::string* error_message) = 0;
};

class JSONStringValueSerializer : public ValueSerializer {
 public:
  // Reads from and writes to `json_string`, which must outlive this object.
  explicit JSONStringValueSerializer(std::string* json_string);
  // Reads only.
  explicit JSONStringValueSerializer(const std::string& json_string);
  ~JSONStringValueSerializer() override;

  JSONStringValueSerializer(const JSONStringValueSerializer&) = delete;
  JSONStringValueSerializer& operator=(const JSONStringValueSerializer&) = delete;

  void set_pretty_print(bool pretty_print) { pretty_print_ = pretty_print; }
  void set_allow_trailing_comma(bool allow) { allow_trailing_comma_ = allow; }

  // False, with the string unchanged, when the serializer is read-only.
  bool Serialize(const Value& root) override;
  Value* Deserialize(int* error_code, std::string* error_message) override;

 private:
  const std::string* json_string_;
  std::string* writable_string_;  // null when read-only
  bool pretty_print_ = false;
  bool allow_trailing_comma_ = false;
};

#endif  // WUZO_BASE_JSON_JSON_VALUE_SERIALIZER_H_
