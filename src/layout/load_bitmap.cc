#include "layout/load_bitmap.h"

#include "gfx_kit/sk_image_decoder.h"
#include "platform/storage/file_name_mapping.h"

namespace layout {

bool LoadBitmapFromFile(const std::u16string& path, SkBitmap* bitmap) {
  // The platform maps its paths to the file system's own names (UTF-8).
  std::string native;
  if (!platform::NativePath(path.c_str(), &native)) return false;
  return SkImageDecoder::DecodeFile(native.c_str(), bitmap, SkBitmap::kARGB_8888_Config);
}

}  // namespace layout
