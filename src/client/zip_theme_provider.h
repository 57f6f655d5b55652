// ZipThemeProvider: where views take their themed images by name, from the
// theme pack "theme.zip" the Profile points at (zip_theme_pack.h).
//
// Holds at most one pack; a missing or broken pack leaves it without one,
// and then every image is missing, which leaves each view's own default in
// place. Images come from the "res-big" folder on a high-resolution screen,
// else from "res-small". UI thread only.
#ifndef WUZO_ZIP_THEME_PROVIDER_H_
#define WUZO_ZIP_THEME_PROVIDER_H_

#include <string>

#include "base/scoped_refptr.h"

class Profile;
class SkBitmap;
class ZipThemePack;

class ZipThemeProvider {
 public:
  ZipThemeProvider();
  virtual ~ZipThemeProvider();

  ZipThemeProvider(const ZipThemeProvider&) = delete;
  ZipThemeProvider& operator=(const ZipThemeProvider&) = delete;

  // Remembers `profile` (not owned) and loads its theme pack.
  virtual void Init(Profile* profile);
  // The pack's image called `name`, owned by the pack and valid while the
  // provider keeps that pack; null when there is no pack or no such image.
  virtual SkBitmap* GetBitmapNamed(const std::u16string& name);
  virtual bool IsAvailable();
  // Replaces the held pack with the one at the profile's pack path.
  virtual void LoadThemePack();

 private:
  Profile* profile_ = nullptr;
  scoped_refptr<ZipThemePack> pack_;
};

#endif  // WUZO_ZIP_THEME_PROVIDER_H_
