// Checks of the JSON bodies the client posts: one compact JSON object whose
// fields have exactly the expected names and JSON types.
#ifndef FAKE_SERVICE_BODY_CHECKS_H_
#define FAKE_SERVICE_BODY_CHECKS_H_

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fake_service {

enum class FieldType { kString, kInteger, kBoolean, kArray, kObject };

struct ExpectedField {
  std::string name;
  FieldType type;
  // When not empty, the value must be one of these.
  std::vector<nlohmann::json> allowed;
};

// True when |body| has no white space outside its strings.
bool IsCompactJson(const std::string& body);

// Appends to *problems what is wrong with |body|: not a compact JSON object,
// or, when |fields| is given, a missing field, an unexpected one, a field of
// another JSON type or a value that is not allowed.
void CheckJsonBody(const std::string& body,
                   const std::vector<ExpectedField>* fields,
                   std::vector<std::string>* problems);

// Appends to *problems what is wrong with the body of "contact/create_at.json":
// a compact JSON array of {"name": string, "mobile": [string, ...]}.
void CheckUserQueryBody(const std::string& body, std::vector<std::string>* problems);

// The request fields the client sends to |path| (a REST path such as
// "user/login.json"), or null when this service knows none for it.
const std::vector<ExpectedField>* KnownRequestFields(const std::string& path);

}  // namespace fake_service

#endif  // FAKE_SERVICE_BODY_CHECKS_H_
