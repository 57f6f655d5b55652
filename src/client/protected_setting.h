// Encryption of secret settings (the OAuth token and its secret) at rest.
//
// The phone kept them with its data-protection service; here they are
// encrypted with AES-256-GCM under a random per-install key in a file that
// only its owner may read (created 0600, refused when group or others have
// any access). The setting's name is authenticated with the value, so a
// value copied to another key does not decrypt. Stored form:
//   "wuzo-protected-v1:" + hex(12-byte nonce | ciphertext | 16-byte tag)
// Text without that prefix is a plain value from an earlier installation.
#ifndef WUZO_PROTECTED_SETTING_H_
#define WUZO_PROTECTED_SETTING_H_

#include <string>

namespace protected_setting {

// True when `stored` carries the versioned prefix.
bool IsProtected(const std::string& stored);

// Encrypts `plain` for setting `name` under the key in `key_file` (a Linux
// path), creating the key file when it does not exist. False when the key
// cannot be created or read; `stored` is untouched then.
bool Protect(const std::string& key_file, const std::string& name, const std::string& plain,
             std::string* stored);

// Decrypts a value made by Protect. A value without the prefix is returned
// as it is. False when the key is unusable or the value does not decrypt.
bool Unprotect(const std::string& key_file, const std::string& name, const std::string& stored,
               std::string* plain);

}  // namespace protected_setting

#endif  // WUZO_PROTECTED_SETTING_H_
