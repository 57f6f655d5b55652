// How windows obtain theme images and colours, and the provider every
// window of the views toolkit makes for itself, which answers images from
// the built-in resources.
#ifndef WUZO_APP_THEME_PROVIDER_H_
#define WUZO_APP_THEME_PROVIDER_H_

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_types.h"

class RefCountedStaticMemory;

class ThemeProvider {
 public:
  virtual ~ThemeProvider() = default;

  // Prepares the provider for use.
  virtual void Init() = 0;
  // The image `id`, owned by the provider (or what it reads from).
  virtual SkBitmap* GetBitmapNamed(int id) = 0;
  // The ARGB colour `id`.
  virtual SkColor GetColor(int id) = 0;
  // True with `*result` set when the theme defines display property `id`.
  virtual bool GetDisplayProperty(int id, int* result) = 0;
  // True when windows should keep the platform's own frame.
  virtual bool ShouldUseNativeFrame() = 0;
  // True when the theme replaces the built-in image `id`.
  virtual bool HasCustomImage(int id) = 0;
  // The theme's raw bytes for `id` (a new reference), or null.
  virtual RefCountedStaticMemory* GetRawData(int id) = 0;
};

// Images from the shared ResourceBundle; every colour opaque blue; no
// display properties, no custom images, no raw data, no native frame.
class DefaultThemeProvider : public ThemeProvider {
 public:
  DefaultThemeProvider() = default;
  DefaultThemeProvider(const DefaultThemeProvider&) = delete;
  DefaultThemeProvider& operator=(const DefaultThemeProvider&) = delete;

  void Init() override {}
  SkBitmap* GetBitmapNamed(int id) override;
  SkColor GetColor(int) override { return 0xFF0000FF; }
  bool GetDisplayProperty(int, int*) override { return false; }
  bool ShouldUseNativeFrame() override { return false; }
  bool HasCustomImage(int) override { return false; }
  RefCountedStaticMemory* GetRawData(int) override { return nullptr; }
};

#endif  // WUZO_APP_THEME_PROVIDER_H_
