/*
 * Filters key messages before they are translated and dispatched. A key-down that the window's
 * focus manager uses is swallowed, and its wParam is remembered so the matching key-up can be
 * swallowed too. Every other message goes through TranslateMessage and DispatchMessageW, including
 * key messages for windows without a focus manager.
 */
#include "views/focus/accelerator_handler.h"

#include "platform/user/message.h"
#include "views/event.h"
#include "views/focus/focus_manager.h"

namespace views {

bool AcceleratorHandler::Dispatch(const MSG& message) {
  bool process = true;
  // Only messages from WM_KEYDOWN up to 0x108 are examined. The switch acts on four of them and
  // lets the rest of the range through.
  if (message.message >= WM_KEYDOWN && message.message <= 0x108) {
    FocusManager* focus_manager = FocusManager::GetFocusManagerForNativeView(message.hwnd);
    if (focus_manager) {
      switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
          KeyEvent event(Event::ET_KEY_PRESSED, static_cast<int>(LOWORD(message.wParam)),
                         Event::GetEventFlagsForKeys(), LOWORD(message.lParam),
                         HIWORD(message.lParam));
          if (!focus_manager->OnKeyDown(event)) {
            // A set, so an auto-repeated key-down adds nothing, and a single key-up clears the
            // key.
            pressed_keys_.insert(message.wParam);
            process = false;
          }
          break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
          // A key-up whose key-down was dispatched is not in the set and is dispatched too.
          auto it = pressed_keys_.find(message.wParam);
          if (it != pressed_keys_.end()) {
            pressed_keys_.erase(it);
            process = false;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  if (process) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace views
