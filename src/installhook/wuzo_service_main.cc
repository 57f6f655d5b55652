// wuzo_service: the companion service. It keeps one hidden window of class
// "wuzo_service" titled "service" so that the settings page and the
// installer can find it, and it ends when that window is asked to close.
// A second start while one runs ends at once: one service per phone.
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr char16_t kServiceClass[] = u"wuzo_service";
constexpr char16_t kServiceTitle[] = u"service";
// Held while the service runs. Looking for the window instead would let two
// services start together, or start beside one too busy to answer a find.
constexpr char16_t kRunningName[] = u"wuzo_service.running";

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
  HANDLE running = CreateMutexW(nullptr, FALSE, kRunningName);
  if (!running) return 1;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(running);
    return 0;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = ServiceProc;
  wc.lpszClassName = kServiceClass;
  if (!RegisterClassW(&wc)) return 1;
  HWND window = CreateWindowExW(0, kServiceClass, kServiceTitle, 0, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
  if (!window) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  CloseHandle(running);
  return static_cast<int>(msg.wParam);
}
