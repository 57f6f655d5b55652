/*
 * Reads the demo seed into JSON and finds an account in it by mobile number; FindAccount walks the
 * "accounts" list, so it takes a seed ReadSeed accepted.
 */
#include "demo/demo_seed.h"

#include <fstream>
#include <sstream>

namespace demo {

bool ReadSeed(const std::string& path, nlohmann::json* seed, std::string* error) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  *seed = nlohmann::json::parse(text.str(), nullptr, false);
  // A missing file, or text that does not parse (a discarded value, not an object), fails here
  // instead of throwing.
  if (!file || !seed->is_object() || !seed->contains("accounts") ||
      !(*seed)["accounts"].is_array()) {
    *error = path + ": not a seed with an \"accounts\" list";
    return false;
  }
  return true;
}

const nlohmann::json* FindAccount(const nlohmann::json& seed, const std::string& mobile) {
  for (const nlohmann::json& account : seed["accounts"]) {
    // Entries that are not objects or lack "mobile" are skipped; the first match wins.
    if (account.is_object() && account.value("mobile", "") == mobile) return &account;
  }
  return nullptr;
}

}  // namespace demo
