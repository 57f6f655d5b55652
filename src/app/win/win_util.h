// Window utilities of the application layer: fitting a child window into its
// parent or the work area, ASCII lower-casing, and the numeric-keypad test.
#ifndef WUZO_APP_WIN_WIN_UTIL_H_
#define WUZO_APP_WIN_WIN_UTIL_H_

#include <string>

#include "base/gfx/rect.h"
#include "platform/user/window.h"

namespace app {

// Moves and sizes `child` so it stays inside `parent`'s client area, or, with
// no parent, inside the work area of the monitor nearest the bounds'
// top-left corner. Returns SetWindowPos's result.
BOOL SetChildBounds(HWND child, HWND parent, HWND insert_after, const gfx::Rect& bounds,
                    int padding, unsigned long flags);

// Shrinks and moves `child_rect` into `available`, keeping `padding` to its
// edges where it can.
void AdjustChildRectToFit(const gfx::Rect& available, gfx::Rect* child_rect, int padding);

// 'A'-'Z' become 'a'-'z'; every other character stays.
void LowerCaseASCIIInPlace(std::u16string* text);
std::u16string ToLowerASCIICopy(const std::u16string& text);

// True for the keypad digits, and for the keypad's navigation keys (NumLock
// off) when they are not extended keys.
bool IsNumPadDigit(int key_code, bool extended_key);

}  // namespace app

#endif  // WUZO_APP_WIN_WIN_UTIL_H_
