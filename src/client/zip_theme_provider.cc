/*
 * Serves themed images by name from one held theme pack, loaded once Init stores the profile;
 * without a pack every lookup returns null.
 */
#include "client/zip_theme_provider.h"

#include "client/profile.h"
#include "client/zip_theme_pack.h"
#include "platform/display/screen.h"

ZipThemeProvider::ZipThemeProvider() = default;

ZipThemeProvider::~ZipThemeProvider() = default;

void ZipThemeProvider::Init(Profile* profile) {
  profile_ = profile;
  LoadThemePack();
}

SkBitmap* ZipThemeProvider::GetBitmapNamed(const std::u16string& name) {
  return pack_ ? pack_->GetBitmapNamed(name) : nullptr;
}

bool ZipThemeProvider::IsAvailable() {
  return true;
}

// Needs the profile from Init. An empty path returns early and keeps any pack already held.
void ZipThemeProvider::LoadThemePack() {
  FilePath path = profile_->GetThemePackPath();
  if (path.empty())
    return;
  pack_ = ZipThemePack::Create(path, platform::IsHighResolutionScreen());
}
