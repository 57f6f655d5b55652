// A small Widget for tests: a platform window that hosts a RootView, with a
// focus manager. It paints as the window layer does: WM_PAINT goes to the
// root view, PaintNow redraws the window at once, and urgent requests are
// painted after each message the UI loop dispatches (when a UI loop runs).
#ifndef WUZO_VIEWS_WIDGET_TEST_WIDGET_H_
#define WUZO_VIEWS_WIDGET_TEST_WIDGET_H_

#include <functional>
#include <memory>
#include <vector>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "platform/user/window.h"
#include "views/focus/focus_manager.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

class TestWidget : public Widget, public base::MessagePumpWin::Observer {
 public:
  // The window is a visible top-level window at `bounds` (screen
  // coordinates).
  explicit TestWidget(const gfx::Rect& bounds = gfx::Rect(0, 0, 240, 320)) { Init(nullptr, bounds); }
  ~TestWidget() override {
    base::MessageLoopForUI* loop = UILoop();
    if (loop) loop->RemoveObserver(this);
    root_view_.reset();
    focus_manager_.reset();
    if (hwnd_) {
      RemovePropW(hwnd_, kWidgetKey);
      DestroyWindow(hwnd_);
    }
    if (loop) {
      // Runs the queued tasks (cancelled paint tasks among them), which a
      // loop destroyed later would only drop.
      loop->PostTask(FROM_HERE, new base::QuitTask);
      loop->Run();
    }
  }

  void Init(HWND parent, const gfx::Rect& bounds) override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WndProc;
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
    if (base::MessageLoopForUI* loop = UILoop()) loop->AddObserver(this);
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
    if (!root_view_->NeedsPainting(false) || !IsWindow(hwnd_)) return;
    paints_.push_back(update_rect);
    RECT rect = update_rect.ToRECT();
    RedrawWindow(hwnd_, &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    root_view_->ClearPaintRect();
  }
  RootView* GetRootView() override { return root_view_.get(); }
  bool IsVisible() const override { return true; }
  bool IsActive() const override { return true; }
  void GenerateMousePressedForView(View* /*view*/, const gfx::Point& /*point*/) override {}
  TooltipManager* GetTooltipManager() override { return nullptr; }
  Window* GetWindow() override { return nullptr; }
  FocusManager* GetFocusManager() override { return focus_manager_.get(); }

  // MessagePumpWin::Observer:
  void WillProcessMessage(const MSG& /*msg*/) override {}
  void DidProcessMessage(const MSG& /*msg*/) override {
    if (root_view_ && root_view_->NeedsPainting(true))
      PaintNow(root_view_->GetScheduledPaintRect());
  }

  // The rectangles PaintNow redrew, and the number of WM_PAINTs.
  const std::vector<gfx::Rect>& paints() const { return paints_; }
  int wm_paints() const { return wm_paints_; }

  // Told of every message the window gets, before it is handled.
  std::function<void(UINT)> on_message;

 private:
  static base::MessageLoopForUI* UILoop() {
    base::MessageLoop* loop = base::MessageLoop::current();
    return loop && loop->type() == base::MessageLoop::TYPE_UI ? static_cast<base::MessageLoopForUI*>(loop)
                                                              : nullptr;
  }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    TestWidget* widget = static_cast<TestWidget*>(
        static_cast<Widget*>(GetPropW(hwnd, kWidgetKey)));
    if (widget && widget->on_message) widget->on_message(message);
    if (message == WM_PAINT && widget && widget->root_view_) {
      ++widget->wm_paints_;
      widget->root_view_->OnPaint(hwnd);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  HWND hwnd_ = nullptr;
  int wm_paints_ = 0;
  gfx::Rect bounds_;
  std::unique_ptr<FocusManager> focus_manager_;
  std::unique_ptr<RootView> root_view_;
  std::vector<gfx::Rect> paints_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_TEST_WIDGET_H_
