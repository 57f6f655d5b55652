// Themed images by name: where the views toolkit and the widget set above it
// take the images of the theme pack. The toolkit keeps no theme of its own:
// the client services' settings store installs its theme provider as the
// source when it is created, and a test may install a stand-in.
//
// Thread safety: installing and looking up may happen on any thread; what a
// source hands out is the UI thread's (the settings store's provider is).
#ifndef WUZO_VIEWS_THEMED_IMAGES_H_
#define WUZO_VIEWS_THEMED_IMAGES_H_

#include <string>

class SkBitmap;

namespace views {

// Answers a name with an image the source keeps, or null.
typedef SkBitmap* (*ThemedImageSource)(const std::u16string& name);

// Installs `source`; null leaves no source. Returns the source it replaced.
ThemedImageSource SetThemedImageSource(ThemedImageSource source);

// The installed source's image `name`, owned by the source; null without a
// source or when it has no such image.
SkBitmap* GetThemedImageNamed(const std::u16string& name);

}  // namespace views

#endif  // WUZO_VIEWS_THEMED_IMAGES_H_
