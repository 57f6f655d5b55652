/*
 * Reads a file's version resource into a heap buffer and answers string queries against it.
 * CreateFileVersionInfo sizes, allocates and fills the buffer, then reads the first (language,
 * code page) pair of the translation table and passes buffer and pair to the private constructor,
 * which takes ownership. GetValue builds StringFileInfo query paths from four such pairs and
 * returns the first string the block holds; GetStringValue turns a miss into an empty string.
 */
#include "base/file_version_info.h"

#include <new>

#include "base/string_printf.h"
#include "platform/kernel/version_info.h"

FileVersionInfo::FileVersionInfo(void* data, WORD language, WORD code_page)
    : data_(static_cast<char*>(data)), language_(language), code_page_(code_page) {}

FileVersionInfo::~FileVersionInfo() = default;

// static
FileVersionInfo* FileVersionInfo::CreateFileVersionInfo(const FilePath& file_path) {
  std::u16string path = file_path.ToWString();
  // A path of MAX_PATH units or more is refused before any system call.
  if (path.size() >= MAX_PATH) return nullptr;
  DWORD dummy;
  DWORD length = GetFileVersionInfoSizeW(path.c_str(), &dummy);
  if (length == 0) return nullptr;
  // The nothrow form yields null instead of throwing when allocation fails, and the () zero-fills
  // the buffer.
  std::unique_ptr<char[]> data(new (std::nothrow) char[length]());
  if (!data) return nullptr;
  if (!GetFileVersionInfoW(path.c_str(), dummy, length, data.get())) return nullptr;
  WORD* translation = nullptr;
  UINT size = 0;
  // The returned size is in bytes and each pair is two WORDs, so at least 4 bytes means one whole
  // pair; only that first pair is kept.
  if (!VerQueryValueW(data.get(), u"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &size) ||
      !translation || size < 4) {
    return nullptr;
  }
  // release moves the buffer's ownership into data_, so it is freed with the object.
  return new FileVersionInfo(data.release(), translation[0], translation[1]);
}

bool FileVersionInfo::GetValue(const WCHAR* name, std::u16string* value) const {
  const WORD user_language = GetUserDefaultLangID();
  // Each pair becomes eight hex digits, e.g. language 0x0409 with code page 1200 gives
  // "\StringFileInfo\040904b0\ProductVersion".
  const WORD pairs[4][2] = {{language_, code_page_},
                            {user_language, code_page_},
                            {language_, 1252},
                            {user_language, 1252}};
  for (const auto& pair : pairs) {
    std::u16string query =
        WideStringPrintf(u"\\StringFileInfo\\%04x%04x\\%ls", pair[0], pair[1], name);
    // A query longer than MAX_PATH units is cut to that length before lookup.
    if (query.size() > MAX_PATH) query.resize(MAX_PATH);
    WCHAR* found = nullptr;
    UINT size = 0;
    if (VerQueryValueW(data_.get(), query.c_str(), reinterpret_cast<void**>(&found), &size) &&
        found) {
      *value = found;
      return true;
    }
  }
  return false;
}

std::u16string FileVersionInfo::GetStringValue(const WCHAR* name) const {
  std::u16string value;
  return GetValue(name, &value) ? value : std::u16string();
}
