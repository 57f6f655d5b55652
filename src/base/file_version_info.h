// FileVersionInfo: the version block of a file (its product and file
// versions). Made only by CreateFileVersionInfo; owns its copy of the block.
#ifndef WUZO_BASE_FILE_VERSION_INFO_H_
#define WUZO_BASE_FILE_VERSION_INFO_H_

#include <memory>
#include <string>

#include "base/file_path.h"
#include "platform/win_types.h"

class FileVersionInfo {
 public:
  // Null when the file has no version block or it has no translation entry.
  static FileVersionInfo* CreateFileVersionInfo(const FilePath& file_path);
  ~FileVersionInfo();

  FileVersionInfo(const FileVersionInfo&) = delete;
  FileVersionInfo& operator=(const FileVersionInfo&) = delete;

  // Tries (own language, own code page), (user language, own code page),
  // (own language, 1252), (user language, 1252) in that order.
  bool GetValue(const WCHAR* name, std::u16string* value) const;
  // The value, or empty when no pair has it.
  std::u16string GetStringValue(const WCHAR* name) const;

  std::u16string product_version() const { return GetStringValue(u"ProductVersion"); }
  std::u16string file_version() const { return GetStringValue(u"FileVersion"); }

 private:
  FileVersionInfo(void* data, WORD language, WORD code_page);

  std::unique_ptr<char[]> data_;
  WORD language_;
  WORD code_page_;
};

#endif  // WUZO_BASE_FILE_VERSION_INFO_H_
