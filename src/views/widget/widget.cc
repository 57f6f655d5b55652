/*
 * Maps a window handle back to the Widget stored in its named property.
 */
#include "views/widget/widget.h"

#include "platform/user/window.h"

namespace views {

const char16_t kWidgetKey[] = u"__VIEWS_WIDGET__";

Widget* GetWidgetFromNativeView(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  return static_cast<Widget*>(GetPropW(window, kWidgetKey));
}

}  // namespace views
