// Start-up's unpacking of the theme pack, so that its images can be read as
// plain files (client/zip_theme_pack.h says when they are).
#ifndef WUZO_SHELL_THEME_UNPACK_H_
#define WUZO_SHELL_THEME_UNPACK_H_

#include "base/file_path.h"

class Profile;

namespace shell {

// When the pack at `pack_path` was changed after the time `profile` stored
// under LAST_UNZIPPED, unzips it into its unpack folder; then sets the
// pack's modification time and LAST_UNZIPPED to the time the unzip began,
// whether or not it succeeded, so a pack is tried once per change. Does
// nothing when the pack cannot be read. Runs before any window exists.
void UnpackThemeIfNewer(Profile* profile, const FilePath& pack_path);

}  // namespace shell

#endif  // WUZO_SHELL_THEME_UNPACK_H_
