/*
 * Builds input events and their modifier and button flags. Event stamps each event with the tick
 * count when it is constructed. The static helpers turn the live keyboard state, or a mouse
 * message's wParam, into EF_ bits. The located constructors move a point between views, and they
 * do it only when a destination view is given.
 */
#include "views/event.h"

#include "platform/kernel/clock.h"
#include "platform/user/input.h"
#include "views/view.h"

namespace views {

namespace {

bool KeyIsDown(int vk) { return (GetKeyState(vk) & 0x80) != 0; }

}  // namespace

// The stamp is taken only here. The LocatedEvent copy constructor copies it from its model, so a
// converted copy keeps the original time rather than getting a new one.
Event::Event(EventType type, int flags) : type_(type), time_stamp_(GetTickCount()), flags_(flags) {}

int Event::GetEventFlagsForKeys() {
  int flags = 0;
  if (KeyIsDown(VK_MENU)) flags |= EF_ALT_DOWN;
  if (KeyIsDown(VK_SHIFT)) flags |= EF_SHIFT_DOWN;
  if (KeyIsDown(VK_CONTROL)) flags |= EF_CONTROL_DOWN;
  return flags;
}

// Control, shift and the three buttons come from wParam. Alt is read from the current key state
// instead.
int Event::GetEventFlagsForMouseMessage(WPARAM wparam) {
  int flags = 0;
  if (wparam & MK_CONTROL) flags |= EF_CONTROL_DOWN;
  if (wparam & MK_SHIFT) flags |= EF_SHIFT_DOWN;
  if (GetKeyState(VK_MENU) < 0) flags |= EF_ALT_DOWN;
  if (wparam & MK_LBUTTON) flags |= EF_LEFT_BUTTON_DOWN;
  if (wparam & MK_MBUTTON) flags |= EF_MIDDLE_BUTTON_DOWN;
  if (wparam & MK_RBUTTON) flags |= EF_RIGHT_BUTTON_DOWN;
  return flags;
}

// Copies type, stamp, flags and location from `model`, then converts the location from `from` into
// `to`.
LocatedEvent::LocatedEvent(const LocatedEvent& model, View* from, View* to)
    : Event(model), location_(model.location_) {
  if (to) View::ConvertPointToView(from, to, &location_);
}

MouseEvent::MouseEvent(EventType type, View* from, View* to, const gfx::Point& point, int flags)
    : LocatedEvent(type, point, flags) {
  if (to) View::ConvertPointToView(from, to, &location_);
}

// Key events and ET_UNKNOWN fall to the default and give false.
bool IsMouseEvent(const Event& event) {
  switch (event.GetType()) {
    case Event::ET_MOUSE_PRESSED:
    case Event::ET_MOUSE_DRAGGED:
    case Event::ET_MOUSE_RELEASED:
    case Event::ET_MOUSE_MOVED:
    case Event::ET_MOUSE_ENTERED:
    case Event::ET_MOUSE_EXITED:
    case Event::ET_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace views
