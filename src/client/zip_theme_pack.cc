/*
 * Reads a theme pack's manifest and images, taking each file from the unpacked folder beside the
 * zip when that copy is not older than the zip, and from the zip entry otherwise. Create loads the
 * chosen resolution folder's manifest through LoadImageData and checks it. It keeps the image
 * paths only when version and name are strings and every image path stays inside the folder.
 * GetBitmapNamed resolves a name through those paths, loads the file through the same
 * LoadImageData, decodes it as PNG and caches the bitmap by name for the pack's lifetime.
 */
#include "client/zip_theme_pack.h"

#include <limits>
#include <vector>

#include "app/gfx/codec/png_codec.h"
#include "base/file_util.h"
#include "base/json/json_value_serializer.h"
#include "base/logging.h"
#include "base/ref_counted_bytes.h"
#include "base/scoped_refptr.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "gfx_kit/sk_bitmap.h"
#include "utils/zip_extract.h"

namespace {

// Also the prefix to which the parser's own message is appended when JSON parsing fails.
const char kManifestError[] = "Could not load theme manifest file";
// No theme image comes near this; it keeps a huge file out of memory.
const int64_t kMaxImageFileBytes = 16 << 20;

const char16_t* ResolutionFolder(bool high_resolution) {
  return high_resolution ? u"res-big" : u"res-small";
}

// A manifest path names a file inside its folder: relative, pieces split at
// "/", none of them empty, "." or "..", no backslash or drive colon.
bool IsConfinedPath(const std::string& path) {
  // A backslash or colon anywhere rejects the path, so "C:x.png" and "..\x.png" fail before the
  // pieces are examined.
  if (path.empty() || path.find('\\') != std::string::npos ||
      path.find(':') != std::string::npos)
    return false;
  // Walks the pieces between slashes: "img/title_bg.png" passes. A leading slash, a doubled slash
  // or a trailing slash yields an empty piece and fails.
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    std::string piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (piece.empty() || piece == "." || piece == "..")
      return false;
    if (end == std::string::npos)
      return true;
    start = end + 1;
  }
}

bool IsText(const DictionaryValue* dict, const char16_t* key) {
  Value* value = nullptr;
  return dict->GetByKey(key, &value) && value->IsType(Value::TYPE_STRING);
}

}  // namespace

ZipThemePack::ZipThemePack(const FilePath& pack_path, bool high_resolution)
    : pack_path_(pack_path), high_resolution_(high_resolution) {}

ZipThemePack::~ZipThemePack() = default;

// "/p/theme.zip" gives "/p/theme". An empty result makes LoadImageData skip the unpacked copy.
FilePath ZipThemePack::UnpackFolderFor(const FilePath& pack_path) {
  if (pack_path.empty())
    return FilePath();
  return pack_path.DirName().Append(pack_path.BaseName().RemoveExtension().ToWString());
}

RefCountedBytes* ZipThemePack::LoadImageData(const FilePath& pack_path, const std::u16string& name,
                                             bool high_resolution) {
  std::u16string folder = ResolutionFolder(high_resolution);
  FilePath theme_folder = UnpackFolderFor(pack_path);
  if (!theme_folder.empty()) {
    file_util::FileInfo pack_info;
    // The pack's existence is checked first, so a missing pack returns null even when an unpacked
    // copy exists.
    if (!file_util::GetFileInfo(pack_path, &pack_info))
      return nullptr;
    FilePath unpacked = theme_folder.Append(folder).Append(name);
    file_util::FileInfo info;
    // The unpacked file wins only when it is not a directory, is at least as new as the pack
    // (equal times count), and fits the size limit; otherwise the zip entry is read.
    if (file_util::GetFileInfo(unpacked, &info) && !info.is_directory &&
        info.last_modified >= pack_info.last_modified && info.size <= kMaxImageFileBytes) {
      std::vector<unsigned char> data(static_cast<size_t>(info.size));
      int size = static_cast<int>(info.size);
      // An empty file skips the read and returns empty bytes; a short read falls through to the
      // zip.
      if (size == 0 ||
          file_util::ReadFile(unpacked, reinterpret_cast<char*>(data.data()), size) == size)
        return RefCountedBytes::TakeVector(&data);
    }
  }
  std::string bytes;
  // The entry name joins folder and name with "/", such as "res-big/img/title_bg.png"; an empty
  // entry counts as missing.
  if (!utils::ReadZipEntry(pack_path, folder + u"/" + name, &bytes) || bytes.empty())
    return nullptr;
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  return RefCountedBytes::TakeVector(&data);
}

ZipThemePack* ZipThemePack::Create(const FilePath& pack_path, bool high_resolution) {
  // The manifest goes through the same lookup as images, so a fresh unpacked manifest is read
  // instead of the zip's.
  scoped_refptr<RefCountedBytes> manifest(
      LoadImageData(pack_path, u"manifest.json", high_resolution));
  if (!manifest) {
    LOG(ERROR) << kManifestError;
    return nullptr;
  }
  std::string text(reinterpret_cast<const char*>(manifest->front()), manifest->size());
  JSONStringValueSerializer serializer(text);
  int error_code = 0;
  std::string error_message;
  std::unique_ptr<Value> root(serializer.Deserialize(&error_code, &error_message));
  // A non-empty parser message rejects the manifest even when a value came back.
  if (!root || !error_message.empty()) {
    LOG(ERROR) << kManifestError << error_message;
    return nullptr;
  }
  if (!root->IsType(Value::TYPE_DICTIONARY)) {
    LOG(ERROR) << kManifestError;
    return nullptr;
  }
  DictionaryValue* dict = static_cast<DictionaryValue*>(root.get());
  Value* theme = nullptr;
  bool valid = IsText(dict, u"version") && IsText(dict, u"name");
  std::map<std::u16string, std::u16string> paths;
  // A missing theme member is valid with no images, and a theme that is not an object is invalid.
  // Missing or non-object images are ignored, but one bad image entry rejects the whole manifest.
  if (valid && dict->GetByKey(u"theme", &theme)) {
    Value* images = nullptr;
    if (!theme->IsType(Value::TYPE_DICTIONARY)) {
      valid = false;
    } else if (static_cast<DictionaryValue*>(theme)->GetByKey(u"images", &images) &&
               images->IsType(Value::TYPE_DICTIONARY)) {
      const DictionaryValue* map = static_cast<DictionaryValue*>(images);
      for (auto it = map->begin_keys(); valid && it != map->end_keys(); ++it) {
        std::string path;
        valid = it.value()->IsType(Value::TYPE_STRING) && it.value()->GetAsString(&path) &&
                IsConfinedPath(path);
        if (valid)
          paths[*it] = UTF8ToWide(path);
      }
    }
  }
  if (!valid) {
    LOG(ERROR) << kManifestError;
    return nullptr;
  }
  // The constructor is private, so every pack comes from here with checked paths.
  ZipThemePack* pack = new ZipThemePack(pack_path, high_resolution);
  pack->image_paths_.swap(paths);
  return pack;
}

SkBitmap* ZipThemePack::GetBitmapNamed(const std::u16string& name) {
  auto cached = bitmaps_.find(name);
  if (cached != bitmaps_.end())
    return cached->second.get();
  auto path = image_paths_.find(name);
  if (path == image_paths_.end())
    return nullptr;
  scoped_refptr<RefCountedBytes> data(LoadImageData(pack_path_, path->second, high_resolution_));
  // Empty data is treated as a failure and not cached.
  if (!data || data->size() == 0) {
    LOG(ERROR) << "Could not load theme image";
    return nullptr;
  }
  auto bitmap = std::make_unique<SkBitmap>();
  // A failed decode leaves nothing in the cache, so the next call loads the file again and may
  // find a newer unpacked copy.
  if (!gfx::PNGCodec::Decode(data->front(), data->size(), bitmap.get())) {
    LOG(ERROR) << "Unable to decode theme image resource " << WideToUTF8(name);
    return nullptr;
  }
  SkBitmap* result = bitmap.get();
  bitmaps_[name] = std::move(bitmap);
  return result;
}
