#include "contact/image_manager.h"

#include "app/gfx/codec/jpeg_codec.h"
#include "base/logging.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_canvas.h"
#include "gfx_kit/sk_image_decoder.h"
#include "http/async_http.h"
#include "platform/kernel/last_error.h"
#include "views/screen_metrics.h"

namespace {

const int kAvatarSide = 35;

}  // namespace

bool DownloadImage(const std::u16string& url, HANDLE wake_event, SkBitmap* bitmap) {
  if (url.empty()) {
    bitmap->reset();
    return false;
  }
  // -1 is the callers' other spelling of "no event".
  if (wake_event == reinterpret_cast<HANDLE>(-1)) wake_event = nullptr;
  AsyncHttp http(url, wake_event);
  std::vector<uint8_t> body;
  int status = 0;
  if (!http.GetWithRetry(&body, &status)) {
    LOG_WIN32_ERROR(INFO, GetLastError())
        << "DownloadImage failed with status_code " << status << " from " << url;
    return false;
  }
  if (status != 200 || body.empty()) return false;
  return SkImageDecoder::DecodeMemory(body.data(), body.size(), bitmap);
}

bool EncodeBitmapAsJpeg(const SkBitmap& bitmap, std::vector<unsigned char>* jpeg) {
  // The codec reads 32-bit pixels only.
  if (bitmap.config() != SkBitmap::kARGB_8888_Config) return false;
  bitmap.lockPixels();
  bool encoded =
      bitmap.getPixels() &&
      gfx::JPEGCodec::Encode(static_cast<const unsigned char*>(bitmap.getPixels()),
                             gfx::JPEGCodec::FORMAT_BGRA, bitmap.width(), bitmap.height(),
                             static_cast<int>(bitmap.rowBytes()), 90, jpeg);
  bitmap.unlockPixels();
  return encoded;
}

bool ResizeBitmap(SkBitmap* bitmap, int width, int height) {
  if (!bitmap || bitmap->isNull()) return false;
  if (bitmap->width() == width && bitmap->height() == height) return true;
  SkBitmap resized;
  resized.setConfig(bitmap->config(), width, height);
  if (!resized.allocPixels()) return false;
  {
    SkCanvas canvas(resized);
    canvas.drawBitmapRect(*bitmap, nullptr,
                          SkRect::MakeXYWH(0, 0, static_cast<SkScalar>(width),
                                           static_cast<SkScalar>(height)));
  }
  *bitmap = resized;
  return true;
}

bool ScaleToAvatarSize(SkBitmap* bitmap) {
  int side = views::ScaleForScreen(kAvatarSide);
  return ResizeBitmap(bitmap, side, side);
}
