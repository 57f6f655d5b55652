/*
 * Fits a window rectangle into an available area and places the window there, and also supplies
 * ASCII lower-casing and a keypad-key test. SetChildBounds picks the area: the parent's client
 * rect, or else the nearest monitor's work area. AdjustChildRectToFit shrinks the rectangle and
 * then moves it, and SetWindowPos applies the result.
 */
#include "app/win/win_util.h"

#include <algorithm>

#include "base/logging.h"

namespace app {

BOOL SetChildBounds(HWND child, HWND parent, HWND insert_after, const gfx::Rect& bounds,
                    int padding, unsigned long flags) {
  gfx::Rect available;
  if (parent) {
    RECT client;
    GetClientRect(parent, &client);
    // Client coordinates put the origin at the parent's client top-left, which is where a child
    // window's SetWindowPos position is measured.
    available = gfx::Rect(client);
  } else {
    HMONITOR monitor =
        MonitorFromPoint(POINT{bounds.x(), bounds.y()}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // On failure, `available` stays default-constructed and the child is fitted into that.
    if (monitor && GetMonitorInfo(monitor, &info)) {
      available = gfx::Rect(info.rcWork);
    } else {
      NOTREACHED() << "Unable to get default monitor";
    }
  }
  gfx::Rect child_rect = bounds;
  AdjustChildRectToFit(available, &child_rect, padding);
  return SetWindowPos(child, insert_after, child_rect.x(), child_rect.y(), child_rect.width(),
                      child_rect.height(), static_cast<UINT>(flags));
}

void AdjustChildRectToFit(const gfx::Rect& available, gfx::Rect* child_rect, int padding) {
  // A dimension shrinks only when it exceeds the available size plus both paddings, and then
  // becomes the available size minus both paddings, clamped at 0. For example, with width 100 and
  // padding 5, a 200-wide child becomes 90 wide.
  if (child_rect->width() > available.width() + padding * 2) {
    child_rect->set_width(std::max(0, available.width() - padding * 2));
  }
  if (child_rect->height() > available.height() + padding * 2) {
    child_rect->set_height(std::max(0, available.height() - padding * 2));
  }
  // An origin outside the available span restarts at the edge plus padding; for example, x -5 with
  // padding 3 becomes 3. An origin already inside is kept.
  if (child_rect->x() < available.x() || child_rect->x() > available.right()) {
    child_rect->set_x(available.x() + padding);
  }
  if (child_rect->y() < available.y() || child_rect->y() > available.bottom()) {
    child_rect->set_y(available.y() + padding);
  }
  // This check runs after the origin reset. Overflow pushes the child back so it ends `padding`
  // short of the edge; for example, bottom 100, height 30 and padding 2 give y 68.
  if (child_rect->bottom() > available.bottom()) {
    child_rect->set_y(available.bottom() - child_rect->height() - padding);
  }
  if (child_rect->right() > available.right()) {
    child_rect->set_x(available.right() - child_rect->width() - padding);
  }
}

void LowerCaseASCIIInPlace(std::u16string* text) {
  for (char16_t& c : *text) {
    // Only the 26 ASCII capitals change; every other code unit, non-ASCII letters included, is
    // left as it is.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
}

std::u16string ToLowerASCIICopy(const std::u16string& text) {
  std::u16string copy = text;
  LowerCaseASCIIInPlace(&copy);
  return copy;
}

bool IsNumPadDigit(int key_code, bool extended_key) {
  if (key_code >= VK_NUMPAD0 && key_code <= VK_NUMPAD9) return true;
  // The keypad's keys without NumLock share codes with the extended
  // navigation keys; only the non-extended ones are the keypad's.
  if (extended_key) return false;
  // VK_PRIOR through VK_DOWN covers the page, end, home and arrow keys; VK_DELETE is not counted.
  return (key_code >= VK_PRIOR && key_code <= VK_DOWN) || key_code == VK_CLEAR ||
         key_code == VK_INSERT;
}

}  // namespace app
