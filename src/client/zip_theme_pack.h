// ZipThemePack: the images of one theme pack, "theme.zip" in the program
// folder, by name.
//
// The pack holds a folder per screen class, "res-small" and "res-big", each
// with a "manifest.json" that maps image names to PNG files relative to that
// folder. A file is read from the unpacked copy beside the pack (the folder
// named after the pack without its extension) when that copy is not older
// than the pack, else from the zip itself; without the pack file nothing is
// served. Manifest paths must stay inside their folder: an absolute path, a
// drive, a backslash or a ".." piece makes the manifest invalid.
//
// Reference counted across threads; the maps and the bitmap cache are the
// UI thread's. Decoded bitmaps live as long as the pack.
#ifndef WUZO_CLIENT_ZIP_THEME_PACK_H_
#define WUZO_CLIENT_ZIP_THEME_PACK_H_

#include <map>
#include <memory>
#include <string>

#include "base/file_path.h"
#include "base/ref_counted.h"

class RefCountedBytes;
class SkBitmap;

class ZipThemePack : public base::RefCountedThreadSafe<ZipThemePack> {
 public:
  ZipThemePack(const ZipThemePack&) = delete;
  ZipThemePack& operator=(const ZipThemePack&) = delete;

  // The folder a pack unpacks into: beside it, named after it without its
  // extension ("theme" for "theme.zip"). Empty for an empty path.
  static FilePath UnpackFolderFor(const FilePath& pack_path);

  // A pack over the manifest of the screen class's folder ("res-big" when
  // `high_resolution`), or null when the manifest is missing or breaks the
  // rules (logged as "Could not load theme manifest file"). The caller takes
  // the first reference.
  static ZipThemePack* Create(const FilePath& pack_path, bool high_resolution);

  // The bytes of `name` in the screen class's folder, or null when the pack
  // file is missing or the file cannot be read.
  static RefCountedBytes* LoadImageData(const FilePath& pack_path, const std::u16string& name,
                                        bool high_resolution);

  // The decoded image the manifest maps `name` to, owned by the pack; null
  // when the manifest lacks the name or the file is missing or no PNG. Only
  // successful decodes are cached, so a failed one is tried again.
  SkBitmap* GetBitmapNamed(const std::u16string& name);

 private:
  friend class base::RefCountedThreadSafe<ZipThemePack>;
  ZipThemePack(const FilePath& pack_path, bool high_resolution);
  ~ZipThemePack();

  const FilePath pack_path_;
  const bool high_resolution_;
  std::map<std::u16string, std::u16string> image_paths_;
  std::map<std::u16string, std::unique_ptr<SkBitmap>> bitmaps_;
};

#endif  // WUZO_CLIENT_ZIP_THEME_PACK_H_
