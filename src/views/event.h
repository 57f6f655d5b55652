// Input records handed to views: mouse (press, drag, release, move, enter,
// exit), wheel and key events. They are plain values that live on the stack
// of whoever dispatches them; a handler copies what it keeps.
#ifndef WUZO_VIEWS_EVENT_H_
#define WUZO_VIEWS_EVENT_H_

#include <cstdint>

#include "base/gfx/point.h"
#include "platform/win_types.h"

namespace views {

class View;

class Event {
 public:
  enum EventType {
    ET_UNKNOWN = 0,
    ET_MOUSE_PRESSED = 1,
    ET_MOUSE_DRAGGED = 2,
    ET_MOUSE_RELEASED = 3,
    ET_MOUSE_MOVED = 4,
    ET_MOUSE_ENTERED = 5,
    ET_MOUSE_EXITED = 6,
    ET_KEY_PRESSED = 7,
    ET_KEY_RELEASED = 8,
    ET_MOUSEWHEEL = 9,
  };

  enum EventFlags {
    EF_SHIFT_DOWN = 1,
    EF_CONTROL_DOWN = 2,
    EF_ALT_DOWN = 4,
    EF_LEFT_BUTTON_DOWN = 8,
    EF_MIDDLE_BUTTON_DOWN = 16,
    EF_RIGHT_BUTTON_DOWN = 32,
    EF_IS_DOUBLE_CLICK = 0x10000,
    EF_IS_NON_CLIENT = 0x20000,
  };

  // The time stamp is the tick count now.
  Event(EventType type, int flags);

  EventType GetType() const { return type_; }
  uint32_t GetTimeStamp() const { return time_stamp_; }
  int GetFlags() const { return flags_; }
  void set_flags(int flags) { flags_ = flags; }

  bool IsShiftDown() const { return (flags_ & EF_SHIFT_DOWN) != 0; }
  bool IsControlDown() const { return (flags_ & EF_CONTROL_DOWN) != 0; }
  bool IsAltDown() const { return (flags_ & EF_ALT_DOWN) != 0; }

  // The flags of the keyboard's modifier state now.
  static int GetEventFlagsForKeys();
  // The flags of a mouse message's wParam (MK_ bits) plus the alt key.
  static int GetEventFlagsForMouseMessage(WPARAM wparam);

 protected:
  EventType type_;
  uint32_t time_stamp_;
  int flags_;
};

class LocatedEvent : public Event {
 public:
  LocatedEvent(EventType type, const gfx::Point& location, int flags)
      : Event(type, flags), location_(location) {}
  // A copy whose location is converted from `from` to `to`; unchanged when
  // `to` is null.
  LocatedEvent(const LocatedEvent& model, View* from, View* to);

  int x() const { return location_.x(); }
  int y() const { return location_.y(); }
  const gfx::Point& location() const { return location_; }

 protected:
  gfx::Point location_;
};

class MouseEvent : public LocatedEvent {
 public:
  MouseEvent(EventType type, int x, int y, int flags)
      : LocatedEvent(type, gfx::Point(x, y), flags) {}
  // `point` is in `from`'s coordinates and converted into `to`'s (kept when
  // `to` is null).
  MouseEvent(EventType type, View* from, View* to, const gfx::Point& point, int flags);
  MouseEvent(const MouseEvent& model, View* from, View* to) : LocatedEvent(model, from, to) {}

  bool IsOnlyLeftMouseButton() const {
    return (flags_ & EF_LEFT_BUTTON_DOWN) &&
           !(flags_ & (EF_MIDDLE_BUTTON_DOWN | EF_RIGHT_BUTTON_DOWN));
  }
  bool IsOnlyRightMouseButton() const {
    return (flags_ & EF_RIGHT_BUTTON_DOWN) &&
           !(flags_ & (EF_LEFT_BUTTON_DOWN | EF_MIDDLE_BUTTON_DOWN));
  }
  bool IsLeftMouseButton() const { return (flags_ & EF_LEFT_BUTTON_DOWN) != 0; }
  bool IsMiddleMouseButton() const { return (flags_ & EF_MIDDLE_BUTTON_DOWN) != 0; }
  bool IsRightMouseButton() const { return (flags_ & EF_RIGHT_BUTTON_DOWN) != 0; }
};

class MouseWheelEvent : public LocatedEvent {
 public:
  MouseWheelEvent(int offset, int x, int y, int flags)
      : LocatedEvent(ET_MOUSEWHEEL, gfx::Point(x, y), flags), offset_(offset) {}

  int GetOffset() const { return offset_; }

 private:
  int offset_;
};

class KeyEvent : public Event {
 public:
  // `message_flags` is the upper half of the key message's lParam.
  KeyEvent(EventType type, int key_code, int flags, int repeat_count, int message_flags)
      : Event(type, flags),
        key_code_(key_code),
        repeat_count_(repeat_count),
        message_flags_(message_flags) {}

  int GetKeyCode() const { return key_code_; }
  int GetRepeatCount() const { return repeat_count_; }
  bool IsExtendedKey() const { return (message_flags_ & 0x100) != 0; }

 private:
  int key_code_;
  int repeat_count_;
  int message_flags_;
};

// True for the mouse types and the wheel.
bool IsMouseEvent(const Event& event);

}  // namespace views

#endif  // WUZO_VIEWS_EVENT_H_
