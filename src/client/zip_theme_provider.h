// ZipThemeProvider: where views take their themed images by name, from the
// theme pack "theme.zip" the Profile points at.
//
// Until theme packs can be read, no pack is ever loaded and every image is
// missing, which leaves each view's default in place.
#ifndef WUZO_ZIP_THEME_PROVIDER_H_
#define WUZO_ZIP_THEME_PROVIDER_H_

#include <string>

class Profile;
class SkBitmap;

class ZipThemeProvider {
 public:
  ZipThemeProvider() = default;
  virtual ~ZipThemeProvider() = default;

  ZipThemeProvider(const ZipThemeProvider&) = delete;
  ZipThemeProvider& operator=(const ZipThemeProvider&) = delete;

  // Remembers `profile` (not owned) and loads its theme pack.
  virtual void Init(Profile* profile);
  // The pack's image called `name`, owned by the pack; null when there is no
  // pack or no such image.
  virtual SkBitmap* GetBitmapNamed(const std::u16string& name);
  virtual bool IsAvailable();
  // Replaces the held pack with the one at the profile's pack path.
  virtual void LoadThemePack();

 private:
  Profile* profile_ = nullptr;
};

#endif  // WUZO_ZIP_THEME_PROVIDER_H_
