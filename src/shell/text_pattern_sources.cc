/*
 * Adapts the feed's emoticon table and the user cache to the layout layer's catalog and
 * known-users interfaces, then hands one instance of each to that layer.
 */
#include "shell/text_pattern_sources.h"

#include <string>

#include "contact/wuzo_user_manager.h"
#include "layout/text_patterns.h"
#include "tweet/emoticon_table.h"

namespace shell {

namespace {

class TableEmoticons : public layout::EmoticonCatalog {
 public:
  int GetCount() const override { return EmoticonTableCount; }
  std::u16string GetImageName(int row) const override { return EmoticonTable[row].image_name; }
  std::u16string GetPattern(int row) const override { return EmoticonTable[row].pattern; }
};

class CachedUsers : public layout::KnownUsers {
 public:
  bool HasUserNamed(const std::u16string& name) override {
    return WuzoUserManager().HasUserNamed(name);
  }
};

}  // namespace

void InstallTextPatternSources() {
  // Function-local statics are built on the first call and never deleted, so the pointers the
  // layout layer keeps stay valid for the whole process.
  static const TableEmoticons* emoticons = new TableEmoticons;
  static CachedUsers* users = new CachedUsers;
  layout::SetEmoticonCatalog(emoticons);
  layout::SetKnownUsers(users);
}

}  // namespace shell
