/*
 * Keeps one process-wide bundle over the running program's own module: images are read from its
 * data resources, decoded from PNG and cached by id, strings come from its string tables, and
 * fonts are derived from one base font. InitSharedInstance must run first, and every other access
 * goes through GetSharedInstance. One lock guards the image cache, the placeholder and the fonts.
 * PNG decoding runs outside that lock, so two threads can decode the same image, but only the
 * first stored copy is ever handed out.
 */
#include "app/resource_bundle.h"

#include "app/gfx/codec/png_codec.h"
#include "app/l10n_util.h"
#include "base/logging.h"
#include "base/resource_util.h"
#include "base/scoped_refptr.h"

namespace {

ResourceBundle* g_shared_instance_ = nullptr;

}  // namespace

std::string ResourceBundle::InitSharedInstance(const std::u16string& pref_locale) {
  DCHECK(g_shared_instance_ == nullptr) << "ResourceBundle initialized twice";
  g_shared_instance_ = new ResourceBundle();
  std::string application_locale = l10n_util::GetApplicationLocale(pref_locale);
  g_shared_instance_->LoadResources(application_locale);
  return application_locale;
}

ResourceBundle& ResourceBundle::GetSharedInstance() {
  // CHECK, unlike DCHECK, holds in every build, so any use before InitSharedInstance ends the
  // process; the unit test relies on that.
  CHECK(g_shared_instance_ != NULL);
  return *g_shared_instance_;
}

// GetModuleHandleW(nullptr) is the handle of the executable itself, so images and strings are read
// from the program file.
ResourceBundle::ResourceBundle() : resources_data_(GetModuleHandleW(nullptr)) {}

void ResourceBundle::LoadResources(const std::string&) {
  DCHECK(locale_resources_data_ == nullptr) << "locale dll already loaded";
  // Every locale reads the program's own string tables.
  locale_resources_data_ = resources_data_;
}

// The returned object points straight into the module's resource bytes and copies nothing; callers
// hold it in a scoped_refptr, as LoadBitmap does.
RefCountedStaticMemory* ResourceBundle::LoadResourceBytes(HINSTANCE module, int resource_id) {
  void* data = nullptr;
  size_t length = 0;
  if (!base::GetDataResourceFromModule(module, resource_id, &data, &length)) return nullptr;
  return new RefCountedStaticMemory(static_cast<const unsigned char*>(data), length);
}

std::unique_ptr<SkBitmap> ResourceBundle::LoadBitmap(int resource_id) {
  scoped_refptr<RefCountedStaticMemory> bytes(LoadResourceBytes(resources_data_, resource_id));
  if (!bytes) return nullptr;
  auto bitmap = std::make_unique<SkBitmap>();
  // A resource that exists but does not decode as PNG fails loudly in debug builds; otherwise it
  // falls back to the placeholder like a missing one.
  if (!gfx::PNGCodec::Decode(bytes->front(), bytes->size(), bitmap.get())) {
    NOTREACHED() << "Unable to decode theme image resource " << resource_id;
    return nullptr;
  }
  return bitmap;
}

// Callers must hold lock_, as GetBitmapNamed does; the placeholder is built on the first failed
// lookup and then shared by every failing id.
SkBitmap* ResourceBundle::GetEmptyBitmap() {
  if (!empty_bitmap_) {
    empty_bitmap_ = std::make_unique<SkBitmap>();
    empty_bitmap_->setConfig(SkBitmap::kARGB_8888_Config, 32, 32);
    empty_bitmap_->allocPixels();
    empty_bitmap_->eraseARGB(255, 255, 0, 0);
    empty_bitmap_->setIsOpaque(true);
  }
  return empty_bitmap_.get();
}

SkBitmap* ResourceBundle::GetBitmapNamed(int resource_id) {
  {
    base::AutoLock lock_scope(lock_);
    auto found = skia_images_.find(resource_id);
    if (found != skia_images_.end()) return found->second.get();
  }

  // Decoding happens outside the lock; two threads may both decode an image,
  // and the first one stored wins.
  std::unique_ptr<SkBitmap> bitmap = LoadBitmap(resource_id);
  if (bitmap) {
    base::AutoLock lock_scope(lock_);
    // emplace leaves an entry that another thread stored meanwhile in place, so the returned
    // pointer is always the map's copy and this thread's bitmap is freed.
    auto inserted = skia_images_.emplace(resource_id, std::move(bitmap));
    return inserted.first->second.get();
  }

  // Failures are not cached: every later request for this id reads the resource again and logs
  // again.
  LOG(WARNING) << "Unable to load bitmap with id " << resource_id;
  base::AutoLock lock_scope(lock_);
  return GetEmptyBitmap();
}

gfx::Font ResourceBundle::GetFont(FontStyle style) {
  {
    base::AutoLock lock_scope(lock_);
    // Every style derives from the base font, so the base font is made first even when another
    // style is asked for.
    if (!base_font_) base_font_ = std::make_unique<gfx::Font>();
    const gfx::Font& base = *base_font_;
    switch (style) {
      case SmallFont:
        // Sizes are deltas on the base font; the unit test expects a base lfHeight of -12 to give
        // -10 here, -15 for MediumFont and -20 for LargeFont.
        if (!small_font_) small_font_ = std::make_unique<gfx::Font>(base.DeriveFontBySize(-2));
        break;
      case BoldFont:
        if (!bold_font_) {
          bold_font_ = std::make_unique<gfx::Font>(
              base.DeriveFont(0, base.GetStyle() | gfx::Font::BOLD));
        }
        break;
      case MediumFont:
        if (!medium_font_) medium_font_ = std::make_unique<gfx::Font>(base.DeriveFontBySize(3));
        break;
      case MediumBoldFont:
        if (!medium_bold_font_) {
          medium_bold_font_ = std::make_unique<gfx::Font>(
              base.DeriveFont(3, base.GetStyle() | gfx::Font::BOLD));
        }
        break;
      case LargeFont:
        if (!large_font_) large_font_ = std::make_unique<gfx::Font>(base.DeriveFontBySize(8));
        break;
      default:
        break;
    }
  }
  switch (style) {
    case SmallFont:
      return *small_font_;
    case BoldFont:
      return *bold_font_;
    case MediumFont:
      return *medium_font_;
    case MediumBoldFont:
      return *medium_bold_font_;
    case LargeFont:
      return *large_font_;
    default:
      return *base_font_;
  }
}

std::u16string ResourceBundle::GetLocalizedString(int message_id) {
  if (!locale_resources_data_) {
    LOG(WARNING) << "locale resources are not loaded";
    return std::u16string();
  }
  const char16_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the read-only resource text in `text`
  // and returns its length in characters; that text has no terminating null, hence the
  // length-based copy below.
  int length = LoadStringW(locale_resources_data_, static_cast<UINT>(message_id),
                           reinterpret_cast<LPWSTR>(&text), 0);
  // The second lookup runs only when the locale module differs from the program's own;
  // LoadResources as written makes them the same handle.
  if (length == 0 && locale_resources_data_ != resources_data_) {
    length = LoadStringW(resources_data_, static_cast<UINT>(message_id),
                         reinterpret_cast<LPWSTR>(&text), 0);
  }
  if (length == 0 || !text) {
    NOTREACHED() << "unable to find resource: " << message_id;
    return std::u16string();
  }
  return std::u16string(text, static_cast<size_t>(length));
}

std::u16string GetLocalizedString(int message_id) {
  return ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
}
