// NativeViewHostWin: the platform half of a NativeViewHost, made when the
// host first joins a widget. It parents, places, clips, shows, hides and
// focuses the hosted window.
#ifndef WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_WIN_H_
#define WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_WIN_H_

#include "platform/win_types.h"

namespace views {

class NativeViewHost;

class NativeViewHostWin {
 public:
  explicit NativeViewHostWin(NativeViewHost* host) : host_(host) {}
  virtual ~NativeViewHostWin() = default;
  NativeViewHostWin(const NativeViewHostWin&) = delete;
  NativeViewHostWin& operator=(const NativeViewHostWin&) = delete;

  virtual void OnNativeViewAttached();
  virtual void OnNativeViewDetaching();
  virtual void OnAddedToWidget();
  virtual void OnRemovedFromWidget();
  // Limits the window to (x, y, w, h) of its own area.
  virtual void SetClipRect(int x, int y, int w, int h);
  virtual bool HasClip() const { return installed_clip_; }
  virtual void ClearClip();
  // Places the window at (x, y) of the widget's window, `w` x `h`, and
  // shows it.
  virtual void ShowAt(int x, int y, int w, int h);
  virtual void HideWindow();
  virtual void GiveFocus();

 private:
  HWND WidgetWindow() const;
  void NotifyRootViews(bool attached);

  NativeViewHost* host_;
  bool installed_clip_ = false;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_WIN_H_
