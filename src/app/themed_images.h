// Themed images by name: where the views toolkit and the widget set take
// the images of the theme pack. Nothing below the client services keeps a
// theme: the settings store installs its theme provider as the source when
// it is created, and a test may install a stand-in.
//
// Thread safety: installing and looking up may happen on any thread; what a
// source hands out is the UI thread's (the settings store's provider is).
#ifndef WUZO_APP_THEMED_IMAGES_H_
#define WUZO_APP_THEMED_IMAGES_H_

#include <string>

class SkBitmap;

namespace app {

// Answers a name with an image the source keeps, or null.
typedef SkBitmap* (*ThemedImageSource)(const std::u16string& name);

// Installs `source`; null leaves no source. Returns the source it replaced.
ThemedImageSource SetThemedImageSource(ThemedImageSource source);

// The installed source's image `name`, owned by the source; null without a
// source or when it has no such image.
SkBitmap* GetThemedImageNamed(const std::u16string& name);

}  // namespace app

#endif  // WUZO_APP_THEMED_IMAGES_H_
