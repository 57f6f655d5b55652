// The demo's accounts and address books, read from the seed file that the
// demo service also loads (tests/demo/demo_seed.json).
#ifndef DEMO_DEMO_SEED_H_
#define DEMO_DEMO_SEED_H_

#include <string>

#include <nlohmann/json.hpp>

namespace demo {

// Reads the seed at `path`; false with `error` set when it is not a JSON
// object with an "accounts" list.
bool ReadSeed(const std::string& path, nlohmann::json* seed, std::string* error);

// The account with `mobile`, or null.
const nlohmann::json* FindAccount(const nlohmann::json& seed, const std::string& mobile);

}  // namespace demo

#endif  // DEMO_DEMO_SEED_H_
