/*
 * Emulates registry keys and values in a text file kept in the store folder, shared between
 * processes. Every call that touches data builds a StoreLock, which holds a process mutex and an
 * exclusive flock on a lock file. It reads the whole file into a Store, works on it and, for
 * changes, writes a full replacement that is renamed over the file. Handles other than the fixed
 * roots are numbers in a process-wide table that maps each one to its full key path, and keys and
 * values are matched by ASCII-lowercased path and name. After a value is set or deleted, outside
 * the lock, an optional hook is told which key and value changed.
 */
#include "platform/storage/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"

namespace platform {

namespace {

// The store as read from the file: keys by lower-cased path, each with its
// values by lower-cased name. Original spellings are kept for writing.
struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::string data;
};
struct Key {
  std::u16string path;
  std::map<std::u16string, Value> values;
};
typedef std::map<std::u16string, Key> Store;

struct OpenKeys {
  std::mutex lock;
  std::map<uintptr_t, std::u16string> paths;  // handle -> full key path
  // Handle values are taken from here and stepped by 4, so no two live handles of one process
  // share a value.
  uintptr_t next = 0x1000;
};

OpenKeys& Keys() {
  // Allocated once and never destroyed, so calls made while static objects are torn down at exit
  // still find the table.
  static OpenKeys* keys = new OpenKeys;
  return *keys;
}

struct FolderOverride {
  std::mutex lock;
  std::string folder;
};

FolderOverride& Override() {
  static FolderOverride* override_folder = new FolderOverride;
  return *override_folder;
}

// The folder holding the store file, its lock file and the replacement being
// written.
std::string StoreFolder() {
  {
    FolderOverride& o = Override();
    std::lock_guard<std::mutex> hold(o.lock);
    // A folder set by SetRegistryFolderForTesting wins over the device folder; the override lock
    // is released before DeviceFolder is called.
    if (!o.folder.empty()) return o.folder;
  }
  return DeviceFolder("");
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    // Only ASCII letters fold, so "Key" and "KEY" match, but accented letters that differ in case
    // do not.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// Hex of UTF-16 units or bytes keeps every line one token per field.
std::string HexUnits(const std::u16string& text) {
  std::string out;
  char buf[5];
  for (char16_t c : text) {
    // Each UTF-16 unit becomes exactly four lowercase hex digits, so "AB" is "00410042"; buf holds
    // the four digits and the NUL.
    std::snprintf(buf, sizeof(buf), "%04x", static_cast<unsigned>(c));
    out += buf;
  }
  // An empty field is written as "." so every line keeps the same number of space-separated
  // tokens.
  return out.empty() ? "." : out;
}

std::string HexBytes(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof(buf), "%02x", c);
    out += buf;
  }
  return out.empty() ? "." : out;
}

bool ParseHex(const std::string& hex, size_t width, std::vector<unsigned>* out) {
  if (hex == ".") return true;
  // The text must split into whole groups of `width` digits, and only lowercase hex digits are
  // accepted, matching what snprintf writes. For example, "0041" with width 4 gives 65.
  if (hex.size() % width) return false;
  for (size_t i = 0; i < hex.size(); i += width) {
    unsigned v = 0;
    for (size_t j = 0; j < width; ++j) {
      char c = hex[i + j];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    out->push_back(v);
  }
  return true;
}

bool ParseUnits(const std::string& hex, std::u16string* out) {
  std::vector<unsigned> units;
  if (!ParseHex(hex, 4, &units)) return false;
  for (unsigned u : units) out->push_back(static_cast<char16_t>(u));
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    // Interrupted writes are retried and short writes continue from where they stopped; a
    // zero-byte write counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Holds the store's lock: an exclusive lock on a file of its own beside the
// store (and the process lock, as flock is per open file). The store file is
// only ever replaced whole, by renaming a finished and synced copy over it, so
// a process killed while writing leaves the previous store intact.
class StoreLock {
 public:
  // hold_ is declared first, so the process mutex is taken before the lock file is opened and
  // flocked.
  StoreLock() : hold_(Mutex()), folder_(StoreFolder()) {
    fd_ = open((folder_ + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int locked;
    // flock blocks until other holders let go. A signal interruption is retried, and any other
    // failure closes the file so that ok() is false.
    while ((locked = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~StoreLock() {
    // Closing the file releases the flock before hold_, destroyed after this body, releases the
    // mutex.
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // Reads the store; a missing file is an empty store. False when the file
  // exists but cannot be read, so that no write replaces what it holds.
  bool Read(Store* store) {
    int fd = open(StoreFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string text;
    char buf[4096];
    ssize_t n;
    // The loop ends with n at 0 at end of file, or negative on an error other than EINTR; the
    // check after close tells the two apart.
    while ((n = read(fd, buf, sizeof(buf))) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (n != 0) return false;
    size_t pos = 0;
    // Lines are split on '\n'. A last line without one is still parsed, and lines that ParseLine
    // cannot parse are dropped without error.
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      ParseLine(text.substr(pos, end - pos), store);
      pos = end + 1;
    }
    return true;
  }

  bool Write(const Store& store) {
    std::string text;
    for (const auto& entry : store) {
      const Key& key = entry.second;
      // Every key gets its own K line, so a key with no values still survives being read back.
      text += "K " + HexUnits(key.path) + "\n";
      // Each value line repeats its key path, so "V path name type data" stands alone; the type is
      // written in decimal.
      for (const auto& v : key.values) {
        text += "V " + HexUnits(key.path) + " " + HexUnits(v.second.name) + " " +
                std::to_string(v.second.type) + " " + HexBytes(v.second.data) + "\n";
      }
    }
    // Only the lock holder writes the replacement, so its name can be fixed;
    // one left by a killed writer is simply overwritten.
    std::string temp = folder_ + "/registry.new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data reaches the disk before the rename, so the renamed file is never a partly written
    // one.
    bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    // On any failure the replacement is removed and the old store stays as it was.
    if (!written || rename(temp.c_str(), StoreFile().c_str()) != 0) {
      unlink(temp.c_str());
      return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
  }

  std::string StoreFile() const { return folder_ + "/registry.txt"; }

  // Fields are split on whitespace, and a line with an unknown kind, bad hex or an empty path is
  // skipped. A V line creates its key too, and a later line with the same lowercase path replaces
  // the stored spelling.
  static void ParseLine(const std::string& line, Store* store) {
    std::istringstream in(line);
    std::string kind, path_hex, name_hex, data_hex;
    DWORD type = 0;
    in >> kind >> path_hex;
    std::u16string path;
    if (!ParseUnits(path_hex, &path) || path.empty()) return;
    if (kind == "K") {
      (*store)[Lower(path)].path = path;
      return;
    }
    std::u16string name;
    std::vector<unsigned> bytes;
    if (kind != "V" || !(in >> name_hex >> type >> data_hex) || !ParseUnits(name_hex, &name) ||
        !ParseHex(data_hex, 2, &bytes)) {
      return;
    }
    Key& key = (*store)[Lower(path)];
    key.path = path;
    Value& v = key.values[Lower(name)];
    v.name = name;
    v.type = type;
    v.data.assign(bytes.begin(), bytes.end());
  }

  std::lock_guard<std::mutex> hold_;
  const std::string folder_;
  int fd_ = -1;
};

std::u16string RootName(HKEY root) {
  // Only the four fixed root values have names. Any other handle gives an empty string, which
  // callers use as the test for a non-root handle.
  switch (reinterpret_cast<uintptr_t>(root)) {
    case 0x80000000u:
      return u"HKEY_CLASSES_ROOT";
    case 0x80000001u:
      return u"HKEY_CURRENT_USER";
    case 0x80000002u:
      return u"HKEY_LOCAL_MACHINE";
    case 0x80000003u:
      return u"HKEY_USERS";
    default:
      return std::u16string();
  }
}

// The full path `key` names, or false.
bool KeyPath(HKEY key, std::u16string* path) {
  std::u16string root = RootName(key);
  if (!root.empty()) {
    *path = root;
    return true;
  }
  OpenKeys& keys = Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  auto it = keys.paths.find(reinterpret_cast<uintptr_t>(key));
  if (it == keys.paths.end()) return false;
  *path = it->second;
  return true;
}

// Joins a sub-key to a path, dropping empty names ("a\\b\" is "a\b").
std::u16string Join(const std::u16string& base, LPCWSTR sub_key) {
  std::u16string path = base;
  std::u16string name;
  auto flush = [&] {
    if (!name.empty()) path += u"\\" + name;
    name.clear();
  };
  for (const WCHAR* p = sub_key; p && *p; ++p) {
    if (*p == u'\\') {
      flush();
    } else {
      name += *p;
    }
  }
  flush();
  return path;
}

HKEY NewHandle(const std::u16string& path) {
  OpenKeys& keys = Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  uintptr_t value = keys.next;
  keys.next += 4;
  keys.paths[value] = path;
  return reinterpret_cast<HKEY>(value);
}

LONG OpenOrCreate(HKEY root, LPCWSTR sub_key, bool create, HKEY* result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::u16string base;
  // A handle that is neither a root nor in the table gives ERROR_INVALID_HANDLE before the store
  // is touched.
  if (!KeyPath(root, &base)) return ERROR_INVALID_HANDLE;
  std::u16string path = Join(base, sub_key);
  StoreLock lock;
  if (!lock.ok()) return ERROR_ACCESS_DENIED;
  Store store;
  // An unreadable store fails the call rather than being treated as empty, so no later write can
  // wipe it.
  if (!lock.Read(&store)) return ERROR_ACCESS_DENIED;
  // A root path is never stored as a key but always exists, so opening a root with an empty
  // sub-key succeeds.
  bool exists = RootName(root) == path || store.count(Lower(path)) > 0;
  if (!exists) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // Every key on the way is created too.
    std::u16string partial = RootName(root).empty() ? base : RootName(root);
    size_t start = partial.size();
    for (size_t i = start; i <= path.size(); ++i) {
      if (i == path.size() || (i > start && path[i] == u'\\')) {
        std::u16string prefix = path.substr(0, i);
        // The size guard keeps the bare root name out of the store.
        if (prefix.size() > RootName(root).size()) store[Lower(prefix)].path = prefix;
      }
    }
    if (!lock.Write(store)) return ERROR_ACCESS_DENIED;
  }
  // A new handle is issued on each success, even when the same key is already open.
  if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

std::atomic<RegistryChangeHook>& ChangeHook() {
  static std::atomic<RegistryChangeHook> hook{nullptr};
  return hook;
}

void ReportChange(const std::u16string& path, const std::u16string& value_name) {
  // The hook is loaded once, so a concurrent SetRegistryChangeHook cannot swap it in the middle of
  // this call.
  if (RegistryChangeHook hook = ChangeHook().load()) hook(path, value_name);
}

}  // namespace

void SetRegistryChangeHook(RegistryChangeHook hook) { ChangeHook().store(hook); }

void SetRegistryFolderForTesting(const std::string& folder) {
  FolderOverride& o = Override();
  std::lock_guard<std::mutex> hold(o.lock);
  o.folder = folder;
}

}  // namespace platform

// The reserved, class, options, access and security arguments are ignored.
LONG RegCreateKeyExW(HKEY root, LPCWSTR sub_key, DWORD, LPWSTR, DWORD, REGSAM,
                     LPSECURITY_ATTRIBUTES, HKEY* result, LPDWORD disposition) {
  return platform::OpenOrCreate(root, sub_key, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY root, LPCWSTR sub_key, DWORD, REGSAM, HKEY* result) {
  return platform::OpenOrCreate(root, sub_key, false, result, nullptr);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::u16string path;
  if (!platform::KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  // A null data pointer is accepted only with size 0.
  if (size && !data) return ERROR_INVALID_PARAMETER;
  const std::u16string value_name = name ? name : u"";
  bool changed = false;
  {
    platform::StoreLock lock;
    if (!lock.ok()) return ERROR_ACCESS_DENIED;
    platform::Store store;
    if (!lock.Read(&store)) return ERROR_ACCESS_DENIED;
    // A key missing from the store is added here, together with the value.
    platform::Key& k = store[platform::Lower(path)];
    k.path = path;
    // This is checked before operator[] below inserts the entry, so a new value counts as a change
    // even when it is empty.
    const bool existed = k.values.count(platform::Lower(value_name)) > 0;
    platform::Value& v = k.values[platform::Lower(value_name)];
    std::string new_data(reinterpret_cast<const char*>(data), size);
    // Rewriting a value with the same type and bytes still writes the store but does not call the
    // hook.
    changed = !existed || v.type != type || v.data != new_data;
    v.name = value_name;
    v.type = type;
    v.data = std::move(new_data);
    if (!lock.Write(store)) return ERROR_ACCESS_DENIED;
  }
  // Outside the lock: a watcher may read the registry at once.
  if (changed) platform::ReportChange(path, value_name);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::u16string path;
  if (!platform::KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  // data without size is refused, while size without data only asks for the length.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  platform::StoreLock lock;
  if (!lock.ok()) return ERROR_ACCESS_DENIED;
  platform::Store store;
  if (!lock.Read(&store)) return ERROR_ACCESS_DENIED;
  auto k = store.find(platform::Lower(path));
  if (k == store.end()) return ERROR_FILE_NOT_FOUND;
  auto v = k->second.values.find(platform::Lower(name ? name : u""));
  if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->second.type;
  DWORD needed = static_cast<DWORD>(v->second.data.size());
  if (data) {
    // A buffer that is too small gets the needed length and nothing is copied: 8 stored bytes with
    // *size 4 give *size 8 and ERROR_MORE_DATA.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v->second.data.data(), needed);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  std::u16string path;
  if (!platform::KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  const std::u16string value_name = name ? name : u"";
  {
    platform::StoreLock lock;
    if (!lock.ok()) return ERROR_ACCESS_DENIED;
    platform::Store store;
    if (!lock.Read(&store)) return ERROR_ACCESS_DENIED;
    auto k = store.find(platform::Lower(path));
    // erase returns the count removed, which is 0 when the value is absent; in that case the store
    // is not written.
    if (k == store.end() || !k->second.values.erase(platform::Lower(value_name))) {
      return ERROR_FILE_NOT_FOUND;
    }
    if (!lock.Write(store)) return ERROR_ACCESS_DENIED;
  }
  // Unlike RegSetValueExW, every successful delete reports a change, since something was always
  // removed.
  platform::ReportChange(path, value_name);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Roots are not in the table, so closing one always succeeds; closing any other handle twice
  // gives ERROR_INVALID_HANDLE the second time.
  if (!platform::RootName(key).empty()) return ERROR_SUCCESS;
  platform::OpenKeys& keys = platform::Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  return keys.paths.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                              : ERROR_INVALID_HANDLE;
}
