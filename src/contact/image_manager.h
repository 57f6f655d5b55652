// The avatar rows of table image of contact.db (ImageManager), and the
// image transfer and encoding services shared by the contact stores, the
// owner's card and messaging. Each function runs synchronously on the
// calling thread; nothing here takes a lock.
#ifndef WUZO_CONTACT_IMAGE_MANAGER_H_
#define WUZO_CONTACT_IMAGE_MANAGER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "platform/win_types.h"

namespace sql {
class Connection;
}

// One row of table image as LoadImages reads it.
struct ImageRecord {
  int64_t image_id = 0;
  std::u16string url;
  // Empty when the blob is NULL, empty or does not decode.
  SkBitmap bitmap;
};

// The rows of table image: avatars stored as JPEG (quality 90) with their
// service URL and sync flags, and their full-size variants. Every statement
// goes to GetDatabase(), prepared for one call, every value bound. Row ids
// of 0 and false mean failure. Writes from the service (`from_server`)
// leave create_state and update_state at 0.
class ImageManager {
 public:
  ImageManager() = default;
  virtual ~ImageManager() = default;

  ImageManager(const ImageManager&) = delete;
  ImageManager& operator=(const ImageManager&) = delete;

  // The shared contact.db connection of Profile; null without one.
  virtual sql::Connection* GetDatabase();

  // A new row with `url` and no image; its id, or 0.
  int64_t InsertImageUrl(const std::u16string& url, bool from_server);
  // From the service: the URL, flags cleared. From the phone: the URL, the
  // image dropped, update_state 1.
  bool UpdateImageUrl(int64_t image_id, const std::u16string& url, bool from_server);
  // A new row holding the bitmap as JPEG and the empty URL; 0 when it does
  // not encode (nothing written).
  int64_t InsertImageBitmap(const SkBitmap& bitmap, bool from_server);
  // From the service: the image, flags cleared, URL kept. From the phone:
  // the image, URL NULL, update_state 1. An empty bitmap stores NULL.
  bool UpdateImageBitmap(int64_t image_id, const SkBitmap& bitmap, bool from_server);
  // The full-size variant (NULL for an empty bitmap).
  bool UpdateOriginalImage(int64_t image_id, const SkBitmap& bitmap);
  bool MarkImageDeleted(int64_t image_id);
  // Replaces `images` by the rows of the query `sql` (columns image_id, url
  // and image); false only when the query does not prepare.
  bool LoadImages(const char* sql, std::vector<ImageRecord>* images);
  // The rows with an avatar and a URL but no full-size variant yet.
  bool GetPendingImages(std::vector<ImageRecord>* images);
  // Fetches the size variant of every pending row and stores it as its
  // full-size image, all in one transaction. With a window, posts
  // kMsgSyncProgress (stage 6, percent before each stored row) and at the
  // end kMsgSyncFinished: result 0, or kSyncErrorAvatarDownload when the
  // pending rows could not be read.
  void DownloadOriginalImages(HWND window);

 private:
  // Runs an UPDATE on one row whose values are bound by `bind`.
  template <typename Bind>
  bool RunUpdate(const char* sql, Bind bind);
};

// Fetches `url` (unsigned GET, retried once through the gateway) and decodes
// a 200 body (PNG, JPEG or GIF) into `bitmap`. An empty URL empties the
// bitmap and returns false. `wake_event` may be null.
bool DownloadImage(const std::u16string& url, HANDLE wake_event, SkBitmap* bitmap);

// Fetches `url` (unsigned GET, retried once through the gateway) into
// `data` on status 200. An empty URL clears `data` and returns false.
bool DownloadImageData(const std::u16string& url, HANDLE wake_event, std::vector<uint8_t>* data);

// Rewrites an avatar URL ".../<digits>[_<n>].(jpg|gif|png)" to the size
// variant that fits the screen width measured at start-up; other URLs come
// back unchanged.
std::u16string GetSizeVariantUrl(const std::u16string& url);
// The same for a screen `width` pixels wide.
std::u16string GetSizeVariantUrlForWidth(const std::u16string& url, int width);

// Encodes the bitmap's 32-bit pixels as a JPEG file at quality 90.
bool EncodeBitmapAsJpeg(const SkBitmap& bitmap, std::vector<unsigned char>* jpeg);

// Replaces `bitmap` by the whole of it drawn into `width` x `height`
// (unfiltered). False for a bitmap without pixels; true at once when the
// size is already right.
bool ResizeBitmap(SkBitmap* bitmap, int width, int height);

// Resizes to the avatar square: 35 pixels a side, 70 on a high-resolution
// screen.
bool ScaleToAvatarSize(SkBitmap* bitmap);

#endif  // WUZO_CONTACT_IMAGE_MANAGER_H_
