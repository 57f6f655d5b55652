/*
 * Encrypts and decrypts setting values with AES-256-GCM from OpenSSL under a 32-byte key kept in a
 * file. Protect loads the key, creating the file on first use. It seals the value with a fresh
 * random nonce, using the setting name as additional authenticated data, and hex-encodes nonce,
 * ciphertext and tag after a version prefix. Unprotect passes unprefixed values through unchanged;
 * otherwise it only reads an existing key, never creating one, and lets the tag check reject
 * anything altered.
 */
#include "client/protected_setting.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "base/logging.h"

namespace protected_setting {
namespace {

// Its length is taken as sizeof minus one, so the terminating NUL is never part of a comparison or
// of the stored text.
const char kPrefix[] = "wuzo-protected-v1:";
const size_t kKeySize = 32;
// Twelve bytes is GCM's default IV length, so the nonce can be passed straight to the Init calls
// without setting an IV length.
const size_t kNonceSize = 12;
const size_t kTagSize = 16;

// Frees the cipher context on every return path of Protect and Unprotect.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// getrandom may return fewer bytes than asked for, or fail with EINTR when a signal arrives, so
// the loop keeps asking until `size` bytes are filled; any other error returns false.
bool FillRandom(unsigned char* out, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    ssize_t got = getrandom(out + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

bool ReadKey(const std::string& key_file, unsigned char key[kKeySize]) {
  // O_NOFOLLOW makes the open fail on a symlink, so only a real file at that path can supply the
  // key.
  int fd = open(key_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // The checks short-circuit, so the key is read only from a regular file owned by the effective
  // user, with no group or other permission bits, and exactly 32 bytes long.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(kKeySize) &&
            read(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize);
  close(fd);
  if (!ok) LOG(ERROR) << "the settings key file is not private to its owner or is damaged";
  return ok;
}

// Makes the key file complete or not at all: the key is written under a
// temporary name and linked into place, which never replaces a key another
// process made first.
bool CreateKey(const std::string& key_file) {
  unsigned char key[kKeySize];
  if (!FillRandom(key, kKeySize)) return false;
  std::string temporary = key_file + ".XXXXXX";
  // mkstemp replaces the XXXXXX with unique characters and opens a new file; the key never exists
  // under its final name before its bytes are written.
  int fd = mkstemp(&temporary[0]);  // 0600
  if (fd < 0) return false;
  // The fsync comes before the link, so a key visible under its final name already has its bytes
  // on disk.
  bool written = write(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
  close(fd);
  memset(key, 0, kKeySize);
  // EEXIST means another process linked its key first; that counts as success because the caller
  // then reads that key.
  bool linked = written && (link(temporary.c_str(), key_file.c_str()) == 0 || errno == EEXIST);
  // The temporary name is removed in every case; after a successful link the key stays reachable
  // under `key_file`.
  unlink(temporary.c_str());
  return linked;
}

bool LoadOrCreateKey(const std::string& key_file, unsigned char key[kKeySize]) {
  struct stat info;
  // lstat sees any existing entry, a symlink included, so an existing entry is never replaced;
  // ReadKey then decides whether it is usable.
  if (lstat(key_file.c_str(), &info) != 0 && !CreateKey(key_file)) {
    LOG(ERROR) << "cannot create the settings key file";
    return false;
  }
  return ReadKey(key_file, key);
}

// Lowercase, high nibble first: the byte 0x3c becomes "3c".
std::string ToHex(const unsigned char* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Only lowercase letters are accepted, matching what ToHex writes.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(const std::string& hex, std::string* bytes) {
  // An odd count cannot be whole bytes; after a bad digit `bytes` holds a partial result.
  if (hex.size() % 2) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>((high << 4) | low));
  }
  return true;
}

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool IsProtected(const std::string& stored) {
  return stored.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0;
}

bool Protect(const std::string& key_file, const std::string& name, const std::string& plain,
             std::string* stored) {
  unsigned char key[kKeySize];
  if (!LoadOrCreateKey(key_file, key)) return false;
  // Layout is nonce | ciphertext | tag; GCM ciphertext is as long as the plaintext, so a 5-byte
  // value gives 33 bytes, or 66 hex digits after the prefix.
  std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&sealed[0]);
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  // The nonce is generated in place and used as the IV. The first update, with a null output,
  // feeds the name as authenticated data. The final call writes no bytes for GCM, and the tag is
  // read into the last 16 bytes.
  bool ok = context && FillRandom(out, kNonceSize) &&
            EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, out) == 1 &&
            EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(name),
                              static_cast<int>(name.size())) == 1 &&
            EVP_EncryptUpdate(context.get(), out + kNonceSize, &length, Bytes(plain),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(context.get(), out + kNonceSize + length, &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                out + kNonceSize + plain.size()) == 1;
  memset(key, 0, kKeySize);
  if (!ok) return false;
  *stored = kPrefix + ToHex(out, sealed.size());
  return true;
}

bool Unprotect(const std::string& key_file, const std::string& name, const std::string& stored,
               std::string* plain) {
  if (!IsProtected(stored)) {
    *plain = stored;
    return true;
  }
  std::string sealed;
  // The smallest valid value is 28 bytes, nonce plus tag, which is an empty plaintext.
  if (!FromHex(stored.substr(sizeof(kPrefix) - 1), &sealed) || sealed.size() < kNonceSize + kTagSize)
    return false;
  unsigned char key[kKeySize];
  // ReadKey rather than LoadOrCreateKey: a new key could not open any stored value, so a missing
  // key is a failure here.
  if (!ReadKey(key_file, key)) return false;
  const size_t text_size = sealed.size() - kNonceSize - kTagSize;
  const unsigned char* in = Bytes(sealed);
  std::string opened(text_size, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&opened[0]);
  std::string tag = sealed.substr(kNonceSize + text_size);
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  // The tag is set before DecryptFinal, which fails when it does not match: a wrong key, changed
  // bytes or a different setting name. `plain` is left untouched then.
  bool ok = context &&
            EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, in) == 1 &&
            EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(name),
                              static_cast<int>(name.size())) == 1 &&
            EVP_DecryptUpdate(context.get(), out, &length, in + kNonceSize,
                              static_cast<int>(text_size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, &tag[0]) == 1 &&
            EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
  memset(key, 0, kKeySize);
  if (!ok) return false;
  *plain = opened;
  return true;
}

}  // namespace protected_setting
