// Test helper: pen taps on the soft keyboard's keys, as a person with only
// the pen types.
#ifndef WUZO_PLATFORM_SHELL_SIP_TEST_UTIL_H_
#define WUZO_PLATFORM_SHELL_SIP_TEST_UTIL_H_

#include <string>
#include <vector>

#include "platform/shell/sip.h"
#include "platform/shell/sip_keyboard.h"
#include "platform/user/input.h"

namespace platform {
namespace shell {

// Taps keys of the keyboard panel where it lies on this screen, following
// the panel's layout and shift as the taps change them. Each tap runs the
// calling thread's queue until idle. Starts with the letters, shift off (the
// state of a newly made panel).
class SipTapper {
 public:
  static constexpr const char16_t* kShift = u"\u21e7";
  static constexpr const char16_t* kBackspace = u"\u21e6";
  static constexpr const char16_t* kEnter = u"\u21b5";
  // In TapAll: the key that switches between letters and digits.
  static constexpr char16_t kSwitch = u'\x01';

  // Taps the key showing `label` (" " for the space bar); false when the
  // current layout has no such key.
  bool Tap(const std::u16string& label) {
    const RECT at_screen = panel();
    std::vector<SipKey> keys =
        SipKeys(layout_, shifted_, at_screen.right - at_screen.left, at_screen.bottom - at_screen.top);
    for (const SipKey& key : keys) {
      if (key.label != label && !(label == u" " && key.ch == u' ')) continue;
      POINT at{at_screen.left + (key.rect.left + key.rect.right) / 2,
               at_screen.top + (key.rect.top + key.rect.bottom) / 2};
      InjectPen(PenAction::kDown, at);
      InjectPen(PenAction::kUp, at);
      RunUntilIdle();
      Follow(key);
      return true;
    }
    return false;
  }

  // Taps the key of each character in turn (kSwitch for the layout switch).
  bool TapAll(const std::u16string& labels) {
    for (char16_t c : labels) {
      std::u16string label(1, c);
      if (c == kSwitch) label = layout_ == SipLayout::kLetters ? u"123" : u"abc";
      if (!Tap(label)) return false;
    }
    return true;
  }

  // The panel's rectangle on the screen.
  static RECT panel() {
    SIPINFO info{};
    info.cbSize = sizeof(info);
    SipGetInfo(&info);
    return info.rcSipRect;
  }

 private:
  void Follow(const SipKey& key) {
    if (key.kind == SipKey::kShift) shifted_ = !shifted_;
    if (key.kind == SipKey::kSwitch) {
      layout_ = layout_ == SipLayout::kLetters ? SipLayout::kSymbols : SipLayout::kLetters;
      shifted_ = false;
    }
    if (key.kind == SipKey::kChar && key.ch >= u'A' && key.ch <= u'Z') shifted_ = false;
  }

  SipLayout layout_ = SipLayout::kLetters;
  bool shifted_ = false;
};

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_SHELL_SIP_TEST_UTIL_H_
