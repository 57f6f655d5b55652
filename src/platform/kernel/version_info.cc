/*
 * Serves version blocks for files. ReadVersionBlock resolves a path and takes either a block
 * registered by RegisterVersionBlock or, for the program's own executable, the built-in RT_VERSION
 * resource. It then copies that block out for GetFileVersionInfoSizeW and GetFileVersionInfoW.
 * VerQueryValueW walks the copied block node by node with ReadNode and KeyEquals, bounded by the
 * lengths the nodes state. Registered blocks live in a process-wide map keyed by canonical path
 * and guarded by its own mutex.
 */
#include "platform/kernel/version_info.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/builtin_resource.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"

namespace {

struct RegisteredBlocks {
  std::mutex lock;
  std::map<std::string, std::vector<BYTE>> by_path;
};

RegisteredBlocks& Registered() {
  // The map is allocated once and never freed, so it stays usable from any thread for the life of
  // the process.
  static RegisteredBlocks* blocks = new RegisteredBlocks;
  return *blocks;
}

// `path` with links resolved, or as given when it does not exist.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // Paths are canonicalised both when registering and when looking up, so a link and its target
  // find the same block.
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool IsProgramFile(const std::string& canonical) {
  WCHAR module_name[MAX_PATH + 1];
  std::string module_path;
  // A length past MAX_PATH means the name may not have fit in the buffer, so such a path is not
  // compared at all.
  DWORD length = GetModuleFileNameW(nullptr, module_name, MAX_PATH + 1);
  return length > 0 && length <= MAX_PATH && platform::NativePath(module_name, &module_path) &&
         Canonical(module_path) == canonical;
}

// Copies the first `size` bytes (at most the whole block) of `file_name`'s
// version block into `data` (when not null) and returns the block's size;
// 0 with the last error set when the file has none.
DWORD ReadVersionBlock(LPCWSTR file_name, DWORD size, void* data) {
  if (!file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path;
  if (!platform::NativePath(file_name, &path))
    return 0;
  path = Canonical(path);
  const BYTE* block = nullptr;
  DWORD whole = 0;
  RegisteredBlocks& registered = Registered();
  // The lock is held until the copy ends, because `block` may point into a vector in the map that
  // a concurrent RegisterVersionBlock could replace.
  std::lock_guard<std::mutex> hold(registered.lock);
  auto found = registered.by_path.find(path);
  if (found != registered.by_path.end()) {
    block = found->second.data();
    whole = static_cast<DWORD>(found->second.size());
  } else if (IsProgramFile(path)) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION);
    if (resource) {
      block = static_cast<const BYTE*>(LoadResource(nullptr, resource));
      whole = SizeofResource(nullptr, resource);
    }
  }
  if (!block) {
    struct stat status;
    // stat is used only to choose the error. A file that exists but has no block gives
    // ERROR_RESOURCE_DATA_NOT_FOUND.
    SetLastError(stat(path.c_str(), &status) == 0 ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                  : ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (data)
    std::memcpy(data, block, size < whole ? size : whole);
  return whole;
}

WORD ReadWord(const BYTE* at) {
  WORD value;
  std::memcpy(&value, at, 2);
  return value;
}

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// One node of a version block, located by offsets into the block.
struct Node {
  size_t start = 0;
  size_t end = 0;  // start + total length
  size_t key = 0;  // offset of the key's first unit
  size_t value = 0;
  size_t value_bytes = 0;
  UINT value_length = 0;  // as reported: units for text, else bytes
  size_t children = 0;
};

// Reads the node at `start` of `block` (`size` bytes); false when it does
// not fit inside `limit`.
bool ReadNode(const BYTE* block, size_t start, size_t limit, Node* node) {
  // Six bytes hold the three header words. A stated total under 6, or one reaching past `limit`,
  // would let a node claim space outside its parent.
  if (start + 6 > limit)
    return false;
  WORD total = ReadWord(block + start);
  WORD value_length = ReadWord(block + start + 2);
  WORD type = ReadWord(block + start + 4);
  if (total < 6 || start + total > limit)
    return false;
  node->start = start;
  node->end = start + total;
  node->key = start + 6;
  size_t at = node->key;
  // Scans the key for its terminator without leaving the node, so an unterminated key fails the
  // read.
  while (true) {
    if (at + 2 > node->end)
      return false;
    if (ReadWord(block + at) == 0)
      break;
    at += 2;
  }
  node->value = Align4(at + 2);
  node->value_length = value_length;
  // Text values state their length in UTF-16 units, so a type-1 value of length 5 spans 10 bytes.
  // A binary value of length 52 spans 52 bytes.
  node->value_bytes = type == 1 ? value_length * 2u : value_length;
  if (node->value + node->value_bytes > node->end)
    return false;
  node->children = Align4(node->value + node->value_bytes);
  return true;
}

// Compares the node's key with the `length` units at `name`.
bool KeyEquals(const BYTE* block, const Node& node, const char16_t* name, size_t length) {
  size_t at = node.key;
  for (size_t i = 0; i < length; ++i, at += 2) {
    WORD unit = ReadWord(block + at);
    if (unit == 0 || AsciiUpper(unit) != AsciiUpper(name[i]))
      return false;
  }
  // The key must end right after the name, so "File" does not match the key "FileVersion".
  return ReadWord(block + at) == 0;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR file_name, LPDWORD handle) {
  if (handle)
    *handle = 0;
  return ReadVersionBlock(file_name, 0, nullptr);
}

BOOL GetFileVersionInfoW(LPCWSTR file_name, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReadVersionBlock(file_name, size, data) != 0;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length) {
  if (!buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *buffer = nullptr;
  *length = 0;
  if (!block || !sub_block) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* bytes = static_cast<const BYTE*>(block);
  Node node;
  // The root's own first word bounds the whole walk, so the search never reads past the block's
  // stated length.
  if (!ReadNode(bytes, 0, ReadWord(bytes), &node)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const char16_t* path = sub_block;
  while (*path) {
    // Leading, repeated and trailing backslashes are skipped. A query of "\" therefore walks no
    // names and stays on the root.
    if (*path == u'\\') {
      ++path;
      continue;
    }
    size_t name_length = 0;
    while (path[name_length] && path[name_length] != u'\\')
      ++name_length;
    Node child;
    size_t at = node.children;
    bool found = false;
    // Each sibling starts at the 4-byte aligned end of the one before it. The loop stops at the
    // parent's end or at the first node that does not read cleanly.
    while (at < node.end && ReadNode(bytes, at, node.end, &child)) {
      if (KeyEquals(bytes, child, path, name_length)) {
        found = true;
        break;
      }
      at = Align4(child.end);
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = child;
    path += name_length;
  }
  // A node that exists but has an empty value fails the same way as a missing one.
  if (node.value_bytes == 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<BYTE*>(bytes + node.value);
  *length = node.value_length;
  return TRUE;
}

LANGID GetUserDefaultLangID() { return 0x0804; }

namespace platform {

void RegisterVersionBlock(const std::string& native_path, LANGID language, WORD code_page,
                          const std::vector<VersionStringTable>& tables) {
  VersionBlockContents contents;
  contents.language = language;
  contents.code_page = code_page;
  contents.tables = tables;
  std::vector<BYTE> block;
  // If the block cannot be built, any earlier registration for the path stays in place.
  if (!BuildVersionBlock(contents, &block))
    return;
  RegisteredBlocks& registered = Registered();
  std::lock_guard<std::mutex> hold(registered.lock);
  registered.by_path[Canonical(native_path)] = std::move(block);
}

}  // namespace platform
