#include "platform/shell/sip.h"

#include <algorithm>

#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/kernel/last_error.h"
#include "platform/shell/shell_state.h"
#include "platform/gdi/text.h"
#include "platform/user/window.h"

namespace platform {
namespace shell {

namespace {

const COLORREF kPanelColor = RGB(0x9a, 0xa0, 0xa8);
const COLORREF kKeyColor = RGB(0xf4, 0xf4, 0xf4);
const COLORREF kWideKeyColor = RGB(0xc8, 0xcc, 0xd2);
const COLORREF kLabelColor = RGB(0x20, 0x20, 0x20);

// Four rows of keys; a row's keys share its width equally.
const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "^zxcvbnm<", "  ,   .  "};

void FillKey(HDC dc, const RECT& key, COLORREF color, char label) {
  FillSolidRect(dc, key, color);
  if (label == ' ') return;
  WCHAR text[2] = {static_cast<WCHAR>(label), 0};
  RECT r = key;
  DrawTextW(dc, text, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintPanel(HDC dc, const RECT& client) {
  FillSolidRect(dc, client, kPanelColor);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kLabelColor);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int gap = std::max(1, height / 40);
  const int rows = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  const int columns = 10;
  const int key_width = (width - gap) / columns;
  for (int row = 0; row < rows; ++row) {
    const char* keys = kRows[row];
    const int count = static_cast<int>(std::char_traits<char>::length(keys));
    int top = client.top + gap + row * (height - gap) / rows;
    int bottom = client.top + (row + 1) * (height - gap) / rows;
    // Shorter rows are centred, as on a real keyboard.
    int left = client.left + gap + (columns - count) * key_width / 2;
    if (row == rows - 1) {
      // The last row: a comma, a wide space bar and a full stop.
      RECT comma{left + 2 * key_width, top, left + 3 * key_width - gap, bottom};
      RECT space{left + 3 * key_width, top, left + 6 * key_width - gap, bottom};
      RECT stop{left + 6 * key_width, top, left + 7 * key_width - gap, bottom};
      FillKey(dc, comma, kKeyColor, ',');
      FillKey(dc, space, kKeyColor, ' ');
      FillKey(dc, stop, kKeyColor, '.');
      continue;
    }
    for (int i = 0; i < count; ++i) {
      RECT key{left + i * key_width, top, left + (i + 1) * key_width - gap, bottom};
      bool wide = keys[i] == '^' || keys[i] == '<';
      FillKey(dc, key, wide ? kWideKeyColor : kKeyColor, keys[i]);
    }
  }
}

}  // namespace

LRESULT CALLBACK SipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  PaintPanel(dc, client);
  EndPaint(hwnd, &ps);
  return 0;
}

void SetSipInfoFailsForTesting(bool fails) {
  std::lock_guard<std::mutex> hold(BarsLock());
  BarsLocked().fail_sip_info = fails;
}

}  // namespace shell
}  // namespace platform

using platform::shell::BarsLock;
using platform::shell::BarsLocked;

BOOL SipShowIM(DWORD flags) {
  if (flags != SIPF_ON && flags != SIPF_OFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    BarsLocked().sip_up = flags == SIPF_ON;
  }
  platform::shell::ApplyBars();
  return TRUE;
}

BOOL SipGetInfo(SIPINFO* info) {
  if (!info || info->cbSize != sizeof(SIPINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  RECT work = platform::WorkArea();
  std::lock_guard<std::mutex> hold(BarsLock());
  const platform::shell::Bars& bars = BarsLocked();
  if (bars.fail_sip_info) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  info->rcSipRect = platform::shell::SipRectLocked(bars);
  info->fdwFlags = bars.sip_up ? SIPF_ON : SIPF_OFF;
  info->rcVisibleDesktop = work;
  if (bars.sip_up) {
    info->rcVisibleDesktop.bottom = std::min(work.bottom, info->rcSipRect.top);
  }
  info->dwImDataSize = 0;
  info->pvImData = nullptr;
  return TRUE;
}
