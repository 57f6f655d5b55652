// NonClientView: the view tree of a top-level window: a frame view (child 0,
// owned by this view, not by the tree) that draws and hit-tests the frame,
// around a ClientView (child 1). NonClientFrameView is the frame views'
// base; NativeFrameView leaves the frame to the platform.
#ifndef WUZO_VIEWS_WINDOW_NON_CLIENT_VIEW_H_
#define WUZO_VIEWS_WINDOW_NON_CLIENT_VIEW_H_

#include <memory>
#include <string>

#include "views/view.h"

// Hit-test codes, the platform's values.
#ifndef HTNOWHERE
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#endif

namespace views {

class ClientView;
class Window;
class WindowWin;

class NonClientFrameView : public View {
 public:
  NonClientFrameView();
  ~NonClientFrameView() override;

  virtual gfx::Rect GetBoundsForClientView() const = 0;
  virtual bool AlwaysUseCustomFrame() const { return false; }
  virtual bool AlwaysUseNativeFrame() const { return false; }
  virtual gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const = 0;
  virtual int NonClientHitTest(const gfx::Point& point) = 0;
  virtual void GetWindowMask(const gfx::Size& size, SkPath* window_mask) = 0;
  virtual void EnableClose(bool enable) = 0;
  virtual void ResetWindowControls() = 0;

  void set_paint_as_active(bool paint_as_active) { paint_as_active_ = paint_as_active; }
  bool paint_as_active() const { return paint_as_active_; }

  // A point belongs to the frame only outside the client view.
  bool HitTest(const gfx::Point& point) const override;

 protected:
  // The frame area at `point`: edges and corners, HTNOWHERE inside. Every
  // other answer is HTBORDER when the frame cannot be resized.
  int GetHTComponentForFrame(const gfx::Point& point, int top_resize_border_height,
                             int resize_border_thickness, int top_resize_corner_height,
                             int resize_corner_width, bool can_resize) const;

 private:
  bool paint_as_active_ = false;
};

class NonClientView : public View {
 public:
  explicit NonClientView(Window* window);
  ~NonClientView() override;

  // Takes `frame_view`; the old one is deleted.
  void SetFrameView(NonClientFrameView* frame_view);
  // The name the application shell installs its frame view by (the one its
  // window's CreateFrameViewForWindow made): the same as SetFrameView.
  void SetClientView(NonClientFrameView* frame_view) { SetFrameView(frame_view); }
  NonClientFrameView* frame_view() const { return frame_view_.get(); }
  void set_client_view(ClientView* client_view) { client_view_ = client_view; }
  ClientView* client_view() const { return client_view_; }

  bool CanClose() const;
  void WindowClosing();
  bool UseNativeFrame() const;
  void DisableInactiveRendering(bool disable);
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const;
  int NonClientHitTest(const gfx::Point& point);
  void GetWindowMask(const gfx::Size& size, SkPath* window_mask);
  void EnableClose(bool enable);
  void ResetWindowControls();
  void LayoutFrameView();

  // View:
  gfx::Size GetPreferredSize() override;
  gfx::Size GetMinimumSize() override;
  void Layout() override;
  View* GetViewForPoint(const gfx::Point& point) override;
  bool GetAccessibleName(std::u16string* name) override;
  void SetAccessibleName(const std::u16string& name) override;
  bool GetAccessibleRole(int* role) override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;

 private:
  Window* window_;
  ClientView* client_view_ = nullptr;
  std::unique_ptr<NonClientFrameView> frame_view_;
  std::u16string accessible_name_;
};

// The platform draws the frame; the client view fills this view.
class NativeFrameView : public NonClientFrameView {
 public:
  explicit NativeFrameView(WindowWin* frame);
  ~NativeFrameView() override;

  gfx::Rect GetBoundsForClientView() const override;
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const override;
  int NonClientHitTest(const gfx::Point& point) override;
  void GetWindowMask(const gfx::Size& /*size*/, SkPath* /*window_mask*/) override {}
  void EnableClose(bool /*enable*/) override {}
  void ResetWindowControls() override {}

 private:
  WindowWin* frame_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_NON_CLIENT_VIEW_H_
