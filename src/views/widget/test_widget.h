// A small Widget for tests: a platform window that hosts a RootView, with a
// focus manager, that records the synchronous paints it is asked for.
#ifndef WUZO_VIEWS_WIDGET_TEST_WIDGET_H_
#define WUZO_VIEWS_WIDGET_TEST_WIDGET_H_

#include <memory>
#include <vector>

#include "platform/window.h"
#include "views/focus/focus_manager.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

class TestWidget : public Widget {
 public:
  // The window is a visible top-level window at `bounds` (screen
  // coordinates).
  explicit TestWidget(const gfx::Rect& bounds = gfx::Rect(0, 0, 240, 320)) { Init(nullptr, bounds); }
  ~TestWidget() override {
    root_view_.reset();
    focus_manager_.reset();
    if (hwnd_) {
      RemovePropW(hwnd_, kWidgetKey);
      DestroyWindow(hwnd_);
    }
  }

  void Init(HWND parent, const gfx::Rect& bounds) override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"WuzoViewsTestWidget";
      RegisterClassW(&wc);
      registered = true;
    }
    hwnd_ = CreateWindowW(u"WuzoViewsTestWidget", nullptr, WS_POPUP | WS_VISIBLE, bounds.x(),
                          bounds.y(), bounds.width(), bounds.height(), parent, nullptr, nullptr,
                          nullptr);
    SetPropW(hwnd_, kWidgetKey, static_cast<Widget*>(this));
    bounds_ = bounds;
    focus_manager_ = std::make_unique<FocusManager>(this);
    root_view_ = std::make_unique<RootView>(this);
    root_view_->SetBounds(0, 0, bounds.width(), bounds.height());
  }
  void SetContentsView(View* view) override { root_view_->SetContentsView(view); }
  void GetBounds(gfx::Rect* out, bool /*including_frame*/) const override { *out = bounds_; }
  void SetBounds(const gfx::Rect& bounds) override { bounds_ = bounds; }
  void Close() override {}
  void CloseNow() override {}
  void Show() override {}
  void Hide() override {}
  HWND GetNativeView() const override { return hwnd_; }
  void PaintNow(const gfx::Rect& update_rect) override {
    paints_.push_back(update_rect);
    root_view_->ClearPaintRect();
  }
  RootView* GetRootView() override { return root_view_.get(); }
  bool IsVisible() const override { return true; }
  bool IsActive() const override { return true; }
  void GenerateMousePressedForView(View* /*view*/, const gfx::Point& /*point*/) override {}
  TooltipManager* GetTooltipManager() override { return nullptr; }
  Window* GetWindow() override { return nullptr; }
  FocusManager* GetFocusManager() override { return focus_manager_.get(); }

  const std::vector<gfx::Rect>& paints() const { return paints_; }

 private:
  HWND hwnd_ = nullptr;
  gfx::Rect bounds_;
  std::unique_ptr<FocusManager> focus_manager_;
  std::unique_ptr<RootView> root_view_;
  std::vector<gfx::Rect> paints_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_TEST_WIDGET_H_
