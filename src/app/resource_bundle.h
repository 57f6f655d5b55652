// The process-wide access point to the resources built into the program:
// images (type "BINDATA", PNG files decoded on first use and kept), the
// localized strings of the string tables and the user interface's standard
// fonts.
//
// Created once at start-up (InitSharedInstance) and never destroyed.
// Images may be asked for from any thread; fonts, like every Font, only on
// the UI thread.
#ifndef WUZO_APP_RESOURCE_BUNDLE_H_
#define WUZO_APP_RESOURCE_BUNDLE_H_

#include <map>
#include <memory>
#include <string>

#include "app/gfx/font.h"
#include "base/lock.h"
#include "base/ref_counted.h"
#include "gfx_kit/sk_bitmap.h"
#include "platform/windows.h"

// Bytes that live elsewhere for the whole process (a built-in resource),
// shared by reference.
class RefCountedStaticMemory : public base::RefCountedThreadSafe<RefCountedStaticMemory> {
 public:
  RefCountedStaticMemory(const unsigned char* data, size_t length)
      : data_(data), length_(length) {}

  const unsigned char* front() const { return data_; }
  size_t size() const { return length_; }

 private:
  friend class base::RefCountedThreadSafe<RefCountedStaticMemory>;
  ~RefCountedStaticMemory() = default;

  const unsigned char* data_;
  size_t length_;
};

class ResourceBundle {
 public:
  enum FontStyle {
    SmallFont = 0,       // the base font 2 pixels smaller
    BaseFont = 1,        // the base font
    BoldFont = 2,        // the base font, bold
    MediumFont = 3,      // the base font 3 pixels larger
    MediumBoldFont = 4,  // the base font 3 pixels larger, bold
    LargeFont = 5,       // the base font 8 pixels larger
  };

  // Creates the shared instance and loads the program's resources for the
  // application locale chosen from `pref_locale`; returns that locale.
  static std::string InitSharedInstance(const std::u16string& pref_locale);
  // REQUIRES: InitSharedInstance was called (stops the process otherwise).
  static ResourceBundle& GetSharedInstance();

  // The image with `resource_id`, decoded once and kept by the bundle; never
  // null. A missing or undecodable image gives a 32×32 opaque red
  // placeholder and a warning on every request.
  SkBitmap* GetBitmapNamed(int resource_id);

  // The font of `style`, made on first request and kept. Unknown styles
  // give the base font.
  gfx::Font GetFont(FontStyle style);

  // The string `message_id` of the string tables; empty when there is none,
  // or (with a warning) when the resources are not loaded yet.
  std::u16string GetLocalizedString(int message_id);

  // The "BINDATA" resource `resource_id` of `module`, or null when there is
  // none.
  static RefCountedStaticMemory* LoadResourceBytes(HINSTANCE module, int resource_id);

  ResourceBundle(const ResourceBundle&) = delete;
  ResourceBundle& operator=(const ResourceBundle&) = delete;

 private:
  ResourceBundle();
  ~ResourceBundle() = delete;

  void LoadResources(const std::string& application_locale);
  // A new bitmap decoded from the resource, or null.
  std::unique_ptr<SkBitmap> LoadBitmap(int resource_id);
  // The placeholder for images that cannot be loaded; made once.
  SkBitmap* GetEmptyBitmap();

  base::Lock lock_;  // guards the cache, the placeholder and the fonts
  HINSTANCE resources_data_ = nullptr;
  HINSTANCE locale_resources_data_ = nullptr;
  std::map<int, std::unique_ptr<SkBitmap>> skia_images_;
  std::unique_ptr<SkBitmap> empty_bitmap_;
  std::unique_ptr<gfx::Font> base_font_;
  std::unique_ptr<gfx::Font> bold_font_;
  std::unique_ptr<gfx::Font> small_font_;
  std::unique_ptr<gfx::Font> medium_font_;
  std::unique_ptr<gfx::Font> medium_bold_font_;
  std::unique_ptr<gfx::Font> large_font_;
};

// ResourceBundle::GetLocalizedString of the shared instance.
std::u16string GetLocalizedString(int message_id);

#endif  // WUZO_APP_RESOURCE_BUNDLE_H_
