#include "demo/demo_driver.h"

#include <cstdio>
#include <utility>

#include "layout/view_animator.h"
#include "platform/display/screen.h"
#include "platform/shell/sip.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "views/controls/label.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"

namespace demo {

namespace {

constexpr char16_t kClass[] = u"WuzoDemoDriver";
// How often the screen is looked at: often enough that a step follows the
// screen it waits for at once, rarely enough to leave the program its time.
constexpr UINT kTickMs = 20;
// A step whose screen has not come by then will not come: the screen as it
// is is saved ("stuck-WxH.png") and the run fails, naming the step.
// Sanitizer builds run several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr DWORD kStepLimitMs = 100000;
#else
constexpr DWORD kStepLimitMs = 25000;
#endif

}  // namespace

Driver::Driver(std::string out) : out_(std::move(out)) {
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, kClass, &wc)) {
    wc.lpfnWndProc = &WndProc;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
  }
  hwnd_ = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Driver::~Driver() { DestroyWindow(hwnd_); }

void Driver::Add(std::string name, std::function<Result()> run) {
  steps_.push_back({std::move(name), std::move(run)});
}

void Driver::Start(std::function<void(const std::string&)> finished) {
  finished_ = std::move(finished);
  step_start_ = GetTickCount();
  SetTimer(hwnd_, 1, kTickMs, nullptr);
}

views::View* Driver::ForegroundRoot() {
  views::WidgetWin* widget = views::GetWidgetWinFromWindow(GetForegroundWindow());
  return widget ? widget->GetRootView() : nullptr;
}

views::View* Driver::Shown(views::View* view) {
  if (!view || view->width() == 0 || view->height() == 0) return nullptr;
  for (views::View* v = view; v; v = v->GetParent())
    if (!v->IsVisible()) return nullptr;
  return view;
}

namespace {

gfx::Point Middle(views::View* view) {
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToScreen(view, &centre);
  return centre;
}

}  // namespace

void Driver::Tap(views::View* view) {
  const gfx::Point at = Middle(view);
  TapAt(at.x(), at.y());
}

void Driver::TapAt(int x, int y) {
  platform::InjectPen(platform::PenAction::kDown, {x, y});
  platform::InjectPen(platform::PenAction::kUp, {x, y});
}

void Driver::Press(views::View* view) {
  const gfx::Point at = Middle(view);
  platform::InjectPen(platform::PenAction::kDown, {at.x(), at.y()});
}

void Driver::Release(views::View* view) {
  const gfx::Point at = Middle(view);
  platform::InjectPen(platform::PenAction::kUp, {at.x(), at.y()});
}

bool Driver::CoveredByKeyboard(views::View* view) {
  SIPINFO info{};
  info.cbSize = sizeof(info);
  if (!SipGetInfo(&info) || !(info.fdwFlags & SIPF_ON)) return false;
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToScreen(view, &centre);
  const RECT& sip = info.rcSipRect;
  return centre.x() >= sip.left && centre.x() < sip.right && centre.y() >= sip.top &&
         centre.y() < sip.bottom;
}

namespace {

page_kit::MessageBoxView* ShownMessageBox() {
  if (!dynamic_cast<page_kit::MessageBoxWindow*>(
          views::GetWidgetWinFromWindow(GetForegroundWindow())))
    return nullptr;
  return FindShown<page_kit::MessageBoxView>(Driver::ForegroundRoot());
}

}  // namespace

std::u16string Driver::MessageBoxText() {
  page_kit::MessageBoxView* box = ShownMessageBox();
  if (!box) return std::u16string();
  auto* prompt = static_cast<views::Label*>(box->GetViewByLayoutId("prompt"));
  return prompt ? prompt->GetText() : std::u16string(u" ");
}

bool Driver::AnswerMessageBox() {
  page_kit::MessageBoxView* box = ShownMessageBox();
  if (!box) return false;
  views::View* ok = Shown(box->GetViewByLayoutId("ok"));
  // A one-button box shows its OK in the second row.
  if (!ok) ok = Shown(box->GetViewByLayoutId("ok2"));
  if (!ok) return false;
  Tap(ok);
  return true;
}

std::string Driver::SavedPath(const std::string& name) const {
  return out_ + "/" + name + "-" + std::to_string(platform::ScreenWidth()) + "x" +
         std::to_string(platform::ScreenHeight()) + ".png";
}

bool Driver::Save(const std::string& name) {
  platform::RunUntilIdle();
  return platform::SaveScreenPng(SavedPath(name));
}

Driver::Result Driver::Fail(const std::string& why) {
  why_ = why;
  return Result::kFailed;
}

LRESULT CALLBACK Driver::WndProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message != WM_TIMER) return DefWindowProcW(hwnd, message, w_param, l_param);
  auto* self = reinterpret_cast<Driver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) self->Tick();
  return 0;
}

void Driver::Tick() {
  // A step's save runs the queue, which may bring the next tick in.
  if (in_tick_ || next_ >= steps_.size()) return;
  in_tick_ = true;
  const Step& step = steps_[next_];
  // While a page slides in or out, what shows is neither page: a user
  // waits for the slide to end.
  Result result = layout::IsViewAnimationRunning() ? Result::kWait : step.run();
  if (result == Result::kWait && GetTickCount() - step_start_ > kStepLimitMs) {
    Save("stuck");
    result = Fail("its screen never came");
  }
  std::string failure;
  if (result == Result::kDone) {
    fprintf(stderr, "demo driver: %s (after %u ms)\n", step.name.c_str(),
            static_cast<unsigned>(GetTickCount() - step_start_));
    ++next_;
    step_start_ = GetTickCount();
  } else if (result == Result::kFailed) {
    failure = step.name + ": " + why_;
    next_ = steps_.size();
  }
  in_tick_ = false;
  if (next_ >= steps_.size()) {
    KillTimer(hwnd_, 1);
    if (finished_) finished_(failure);
  }
}

}  // namespace demo
