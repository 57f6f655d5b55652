#include "client/zip_theme_provider.h"

void ZipThemeProvider::Init(Profile* profile) {
  profile_ = profile;
  LoadThemePack();
}

SkBitmap* ZipThemeProvider::GetBitmapNamed(const std::u16string& /*name*/) {
  return nullptr;
}

bool ZipThemeProvider::IsAvailable() {
  return true;
}

void ZipThemeProvider::LoadThemePack() {
  // Theme packs cannot be read yet: the provider stays without a pack.
}
