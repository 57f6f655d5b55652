// wuzo_service: the companion service. It keeps one hidden window of class
// "wuzo_service" titled "service" so that the settings page and the
// installer can find it, and it ends when that window is asked to close.
// A second start while one runs ends at once: one service per phone.
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr char16_t kServiceClass[] = u"wuzo_service";
constexpr char16_t kServiceTitle[] = u"service";

LRESULT CALLBACK ServiceProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int main() {
  if (FindWindowW(kServiceClass, kServiceTitle)) return 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = ServiceProc;
  wc.lpszClassName = kServiceClass;
  if (!RegisterClassW(&wc)) return 1;
  HWND window = CreateWindowExW(0, kServiceClass, kServiceTitle, 0, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
  if (!window) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}
