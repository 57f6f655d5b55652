// wuzo_screen_demo: one full-screen window with shapes and Chinese text, to
// see the screen on a desktop (WUZO_DISPLAY=sdl) or as a PNG.
//
//   wuzo_screen_demo [seconds] [png path]
//
// Runs for `seconds` (default 5; a pen tap on the window ends it sooner),
// then writes the screen to `png path` when given.
#include <cstdlib>
#include <string>

#include "platform/windows.h"

namespace {

LRESULT CALLBACK DemoProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
      HBRUSH bar = CreateSolidBrush(RGB(0x31, 0x6A, 0xC5));
      RECT title{0, 0, client.right, 60};
      FillRect(dc, &title, bar);
      DeleteObject(bar);
      LOGFONTW lf{};
      lf.lfHeight = -28;
      HFONT font = CreateFontIndirectW(&lf);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      RECT text = title;
      text.left += 16;
      DrawTextW(dc, u"wuzo 屏幕", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SetTextColor(dc, RGB(0, 0, 0));
      RECT body{16, 80, client.right - 16, client.bottom};
      DrawTextW(dc, u"你好！点击窗口即可退出。这段文字会自动换行，以便检查中文显示。", -1, &body,
                DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(font);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_TIMER:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  platform::InitScreen();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DemoProc;
  wc.lpszClassName = u"WuzoScreenDemo";
  RegisterClassW(&wc);
  RECT work = platform::WorkArea();
  HWND hwnd = CreateWindowExW(0, u"WuzoScreenDemo", u"demo", WS_POPUP | WS_VISIBLE, 0, 0,
                              work.right, work.bottom, nullptr, nullptr, nullptr, nullptr);
  SetTimer(hwnd, 1, static_cast<UINT>(seconds > 0 ? seconds : 1) * 1000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  bool ok = argc <= 2 || platform::SaveScreenPng(argv[2]);
  DestroyWindow(hwnd);
  platform::StopScreenDisplay();
  return ok ? 0 : 1;
}
