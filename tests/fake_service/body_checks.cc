/*
 * Checks the JSON bodies a client sends to the fake service against a fixed table of expected
 * fields per path. CheckJsonBody parses the body and refuses anything but an object. It then tests
 * compactness with IsCompactJson and compares the body with the ExpectedField list that
 * KnownRequestFields returns for a path, using HasType to test each JSON type and TypeName to
 * describe it. CheckUserQueryBody applies a fixed shape check to a body that is an array of
 * people. Problems are appended as readable strings, so one call can report several mismatches.
 */
#include "fake_service/body_checks.h"

#include <map>

namespace fake_service {

namespace {

// Maps each enumerator to nlohmann's own type test. kInteger uses is_number_integer, so signed and
// unsigned integers pass, but a floating value such as 3.0 fails even when it is whole.
bool HasType(const nlohmann::json& value, FieldType type) {
  switch (type) {
    case FieldType::kString:
      return value.is_string();
    case FieldType::kInteger:
      return value.is_number_integer();
    case FieldType::kBoolean:
      return value.is_boolean();
    case FieldType::kArray:
      return value.is_array();
    case FieldType::kObject:
      return value.is_object();
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return false;
}

// Each name carries its article so that messages read "is not an integer".
const char* TypeName(FieldType type) {
  switch (type) {
    case FieldType::kString:
      return "a string";
    case FieldType::kInteger:
      return "an integer";
    case FieldType::kBoolean:
      return "a boolean";
    case FieldType::kArray:
      return "an array";
    case FieldType::kObject:
      return "an object";
  }
  return "?";
}

// Built once, by KnownRequestFields. Each entry lists every field the client may send to that
// path, and any other field is reported as unexpected. A non-empty third member is the set of
// allowed values, compared as JSON: {3} allows only the integer 3, and {"3"} allows only the
// string "3".
std::map<std::string, std::vector<ExpectedField>> MakeKnownFields() {
  const FieldType S = FieldType::kString;
  const FieldType I = FieldType::kInteger;
  const FieldType B = FieldType::kBoolean;
  const FieldType A = FieldType::kArray;
  return {
      {"user/login.json",
       {{"zone_code", S, {}},
        {"mobile", S, {}},
        {"password", S, {}},
        {"client_id", I, {3}},
        {"device_id", S, {}}}},
      {"register/exp.json", {{"device_id", S, {}}, {"source", I, {3}}}},
      {"register/exp_create.json",
       {{"mobile", S, {}},
        {"zone_code", S, {}},
        {"client_id", I, {3}},
        {"device_id", S, {}},
        {"uid", I, {}}}},
      {"register/exp_verify.json",
       {{"zone_code", S, {}}, {"mobile", S, {}}, {"password", S, {}}}},
      {"user/personal.json", {{"realname", S, {}}, {"password", S, {}}}},
      {"register/verifycode.json", {{"mobile", S, {}}}},
      {"register/create.json",
       {{"mobile", S, {}},
        {"verifycode", S, {}},
        {"realname", S, {}},
        {"password", S, {}},
        {"source", I, {3}},
        {"gender", I, {1, 2}}}},
      {"upgrade.json", {{"source", S, {"3"}}, {"version", S, {}}}},
      {"user/update.json",
       {{"name", S, {}},
        {"gender", I, {}},
        {"birthday", S, {}},
        {"is_hide_year", B, {}},
        {"is_lunar", B, {}},
        {"residence", S, {}},
        {"note", S, {}},
        {"organization", S, {}},
        {"tels", A, {}},
        {"emails", A, {}}}},
      {"photo/update_avatar.json",
       {{"middle_content", S, {}}, {"original_content", S, {}}}},
      {"user/send_card.json", {{"to", S, {}}}},
      {"photo/bp_upload.json",
       {{"md5", S, {}}, {"size", I, {}}, {"category", I, {}}}},
      {"file/bp_upload.json", {{"md5", S, {}}, {"size", I, {}}, {"type", I, {1}}}},
      {"contact/create_batch.json", {{"data", A, {}}}},
      {"contact/destroy_batch.json", {{"ids", S, {}}}},
      {"contact/show_batch.json", {{"ids", S, {}}}},
  };
}

}  // namespace

// Tracks whether the scan is inside a string and whether the previous character was a backslash,
// so an escaped quote does not end the string. In {"a":"\\" ,"b":1} the first backslash escapes
// the second, the next quote closes the string, and the space after it returns false. Only the
// four JSON white-space characters count, and an empty body returns true.
bool IsCompactJson(const std::string& body) {
  bool in_string = false;
  bool escaped = false;
  for (char c : body) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      return false;
    }
  }
  return true;
}

void CheckJsonBody(const std::string& body,
                   const std::vector<ExpectedField>* fields,
                   std::vector<std::string>* problems) {
  // With false as the third argument, a body that does not parse comes back as a discarded value
  // instead of throwing.
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    problems->push_back("body is not a JSON object");
    return;
  }
  // Lack of compactness is reported but does not stop the field checks.
  if (!IsCompactJson(body)) problems->push_back("body is not compact JSON");
  // With no field list, only the object shape and compactness are checked.
  if (!fields) return;
  // Each missing, mistyped or disallowed field yields one problem, in the order of the table. A
  // mistyped field skips its value check, so it is never reported twice.
  for (const ExpectedField& expected_field : *fields) {
    auto it = value.find(expected_field.name);
    if (it == value.end()) {
      problems->push_back("field \"" + expected_field.name + "\" is missing");
      continue;
    }
    if (!HasType(*it, expected_field.type)) {
      problems->push_back("field \"" + expected_field.name + "\" is not " +
                          TypeName(expected_field.type));
      continue;
    }
    if (!expected_field.allowed.empty()) {
      bool allowed = false;
      // A match with any allowed value accepts the field. For gender listed as {1, 2}, the value 3
      // fails and its dump appears in the message.
      for (const nlohmann::json& a : expected_field.allowed) allowed |= (*it == a);
      if (!allowed) {
        problems->push_back("field \"" + expected_field.name + "\" has the value " +
                            it->dump());
      }
    }
  }
  // This second pass over the body's own keys runs after the table pass, so unexpected-field
  // problems always come last.
  for (auto it = value.begin(); it != value.end(); ++it) {
    bool expected = false;
    for (const ExpectedField& expected_field : *fields) {
      expected |= (expected_field.name == it.key());
    }
    if (!expected) problems->push_back("unexpected field \"" + it.key() + "\"");
  }
}

void CheckUserQueryBody(const std::string& body, std::vector<std::string>* problems) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_array()) {
    problems->push_back("body is not a JSON array");
    return;
  }
  if (!IsCompactJson(body)) problems->push_back("body is not compact JSON");
  // Each element must be an object with exactly two keys: a string "name" and an array "mobile"
  // whose entries are all strings.
  for (const nlohmann::json& person : value) {
    bool sound = person.is_object() && person.size() == 2 && person.contains("name") &&
                 person["name"].is_string() && person.contains("mobile") &&
                 person["mobile"].is_array();
    if (sound) {
      for (const nlohmann::json& number : person["mobile"]) sound = sound && number.is_string();
    }
    if (!sound) {
      problems->push_back("an element is not {\"name\": string, \"mobile\": [string]}");
      // The first bad element ends the check with a single problem, so later elements are not
      // examined.
      return;
    }
  }
}

// The map is allocated on the first call and never freed, so pointers into it stay valid for the
// rest of the program. C++ initialises the local static once, even when first calls race.
const std::vector<ExpectedField>* KnownRequestFields(const std::string& path) {
  static const std::map<std::string, std::vector<ExpectedField>>* known =
      new std::map<std::string, std::vector<ExpectedField>>(MakeKnownFields());
  auto it = known->find(path);
  // Null for an unknown path, which CheckJsonBody treats as "no field checks".
  return it == known->end() ? nullptr : &it->second;
}

}  // namespace fake_service
