// Building a version block (the layout version_info.h reads): the fixed
// part, one translation and string tables. The build's resource generator
// makes the program's block with it, and tests register blocks of their own.
#ifndef WUZO_PLATFORM_VERSION_INFO_BLOCK_H_
#define WUZO_PLATFORM_VERSION_INFO_BLOCK_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

namespace platform {

// One "\StringFileInfo\<language><code page>" table: (name, value) pairs.
struct VersionStringTable {
  LANGID language;
  WORD code_page;
  std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct VersionBlockContents {
  // The fixed part's versions, each as its high and low 32 bits.
  DWORD file_version_ms = 0;
  DWORD file_version_ls = 0;
  DWORD product_version_ms = 0;
  DWORD product_version_ls = 0;
  // The one "\VarFileInfo\Translation" entry.
  LANGID language = 0;
  WORD code_page = 0;
  std::vector<VersionStringTable> tables;
};

// The block's bytes. Returns false when it would exceed the 64 KB a block's
// 16-bit length can describe.
bool BuildVersionBlock(const VersionBlockContents& contents, std::vector<BYTE>* block);

}  // namespace platform

#endif  // WUZO_PLATFORM_VERSION_INFO_BLOCK_H_
