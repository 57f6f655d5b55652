/*
 * Re-extracts a theme pack into its unpack folder only when the pack file was modified after the
 * time last recorded in the profile.
 */
#include "shell/theme_unpack.h"

#include "base/file_util.h"
#include "base/logging.h"
#include "base/time.h"
#include "client/profile.h"
#include "client/zip_theme_pack.h"
#include "utils/zip_extract.h"

namespace shell {

void UnpackThemeIfNewer(Profile* profile, const FilePath& pack_path) {
  FilePath theme_folder = ZipThemePack::UnpackFolderFor(pack_path);
  if (theme_folder.empty())
    return;
  int64_t last_unzipped = profile->GetInt64(profile_key::LAST_UNZIPPED);
  file_util::FileInfo info;
  if (!file_util::GetFileInfo(pack_path, &info) ||
      info.last_modified.ToInternalValue() <= last_unzipped)
    return;
  base::Time now = base::Time::Now();
  if (!utils::UnzipToDirectory(pack_path, theme_folder))
    LOG(INFO) << "unzip theme fail";
  // The pack's modification time and the stored value get the same instant, taken before
  // unzipping, so the next call sees them equal and returns early, even after a failed unzip.
  file_util::SetLastModifiedTime(pack_path, now);
  profile->SetInt64(profile_key::LAST_UNZIPPED, now.ToInternalValue());
}

}  // namespace shell
