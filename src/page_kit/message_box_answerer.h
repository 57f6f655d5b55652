// For screen tests: answers the message boxes a page shows while the test's
// UI thread is inside the page's handler. A timer of the thread looks for
// the open box (the modal loop dispatches it), records its text, saves the
// screen when asked and taps the chosen button with the pen.
#ifndef WUZO_PAGE_KIT_MESSAGE_BOX_ANSWERER_H_
#define WUZO_PAGE_KIT_MESSAGE_BOX_ANSWERER_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/screen.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "views/controls/label.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"

namespace page_kit_testing {

// A hidden window of the UI thread whose timer calls `tick` every few
// milliseconds while it runs: any loop that dispatches window messages (a
// modal dialog's, a nested run's) calls it.
class TickWindow {
 public:
  explicit TickWindow(std::function<void()> tick) : tick_(std::move(tick)) {
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, kClass, &wc)) {
      wc.lpfnWndProc = &WndProc;
      wc.lpszClassName = kClass;
      RegisterClassW(&wc);
    }
    hwnd_ = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TickWindow() { DestroyWindow(hwnd_); }
  TickWindow(const TickWindow&) = delete;
  TickWindow& operator=(const TickWindow&) = delete;

  void Start() { SetTimer(hwnd_, 1, 5, nullptr); }
  void Stop() { KillTimer(hwnd_, 1); }

 private:
  static constexpr char16_t kClass[] = u"WuzoTestTickWindow";

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
    if (message != WM_TIMER) return DefWindowProcW(hwnd, message, w_param, l_param);
    auto* self = reinterpret_cast<TickWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) self->tick_();
    return 0;
  }

  const std::function<void()> tick_;
  HWND hwnd_ = nullptr;
};

class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() : ticks_([this] { Poll(); }) {}
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  // The next box gets `button` ("ok" or "cancel") pressed; with `png` set,
  // the screen is saved there first.
  void Answer(const std::string& button, const std::string& png = std::string()) {
    answers_.push_back({button, png});
    ticks_.Start();
  }

  // The texts of the boxes answered so far, in order.
  const std::vector<std::u16string>& texts() const { return texts_; }
  bool all_answered() const { return answers_.empty(); }

 private:
  struct Pending {
    std::string button;
    std::string png;
  };

  template <class T>
  static T* Find(views::View* view) {
    if (T* found = dynamic_cast<T*>(view)) return found;
    for (int i = 0; i < view->GetChildViewCount(); ++i)
      if (T* found = Find<T>(view->GetChildViewAt(i))) return found;
    return nullptr;
  }

  // `view` when it and its parents show and it has been laid out, else null.
  static views::View* Shown(views::View* view) {
    if (!view || view->width() == 0) return nullptr;
    for (views::View* v = view; v; v = v->GetParent())
      if (!v->IsVisible()) return nullptr;
    return view;
  }

  void Poll() {
    const HWND shown = GetForegroundWindow();
    auto* dialog = dynamic_cast<page_kit::MessageBoxWindow*>(views::GetWidgetWinFromWindow(shown));
    if (!dialog) {
      answered_ = nullptr;
      return;
    }
    if (answers_.empty()) return;
    page_kit::MessageBoxView* box = Find<page_kit::MessageBoxView>(dialog->GetRootView());
    // The box just tapped stays up until the tap is handled. It is known by
    // its window, whose handle is never given out again: the next box may
    // well be built where the last one was freed, with no tick in between.
    if (!box || shown == answered_) return;
    const Pending& pending = answers_.front();
    views::View* button = Shown(box->GetViewByLayoutId(pending.button));
    // A one-button box shows its OK in the second row.
    if (!button && pending.button == "ok") button = Shown(box->GetViewByLayoutId("ok2"));
    // Not laid out yet: the next tick taps it.
    if (!button) return;
    answered_ = shown;
    if (auto* prompt = static_cast<views::Label*>(box->GetViewByLayoutId("prompt")))
      texts_.push_back(prompt->GetText());
    if (!pending.png.empty()) {
      platform::RunUntilIdle();
      platform::SaveScreenPng(pending.png);
    }
    answers_.pop_front();
    if (answers_.empty()) ticks_.Stop();
    gfx::Point centre(button->width() / 2, button->height() / 2);
    views::View::ConvertPointToScreen(button, &centre);
    platform::InjectPen(platform::PenAction::kDown, {centre.x(), centre.y()});
    platform::InjectPen(platform::PenAction::kUp, {centre.x(), centre.y()});
  }

  TickWindow ticks_;
  std::deque<Pending> answers_;
  std::vector<std::u16string> texts_;
  HWND answered_ = nullptr;
};

}  // namespace page_kit_testing

#endif  // WUZO_PAGE_KIT_MESSAGE_BOX_ANSWERER_H_
