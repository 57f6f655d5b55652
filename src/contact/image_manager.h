// Image transfer and encoding services shared by the contact stores, the
// owner's card and messaging. Each function runs synchronously on the
// calling thread.
#ifndef WUZO_CONTACT_IMAGE_MANAGER_H_
#define WUZO_CONTACT_IMAGE_MANAGER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

class SkBitmap;

// Fetches `url` (unsigned GET, retried once through the gateway) and decodes
// a 200 body (PNG, JPEG or GIF) into `bitmap`. An empty URL empties the
// bitmap and returns false. `wake_event` may be null.
bool DownloadImage(const std::u16string& url, HANDLE wake_event, SkBitmap* bitmap);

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
