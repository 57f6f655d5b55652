#include "contact/image_manager.h"

#include "app/gfx/codec/jpeg_codec.h"
#include "base/logging.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_image_decoder.h"
#include "http/async_http.h"
#include "platform/last_error.h"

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
  bitmap.lockPixels();
  bool encoded =
      bitmap.getPixels() &&
      gfx::JPEGCodec::Encode(static_cast<const unsigned char*>(bitmap.getPixels()),
                             gfx::JPEGCodec::FORMAT_BGRA, bitmap.width(), bitmap.height(),
                             static_cast<int>(bitmap.rowBytes()), 90, jpeg);
  bitmap.unlockPixels();
  return encoded;
}
