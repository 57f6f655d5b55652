// The soft keyboard's panel: its keys, where they lie, and what a tap types.
// Two layouts, letters (with a one-shot shift) and digits with symbols, each
// of four rows on a grid of twenty units. A tap (pen down and up on the same
// key) types the key's character as a key press to the window that has the
// keyboard focus, as a hardware key would.
#ifndef WUZO_PLATFORM_SHELL_SIP_KEYBOARD_H_
#define WUZO_PLATFORM_SHELL_SIP_KEYBOARD_H_

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {
namespace shell {

enum class SipLayout { kLetters, kSymbols };

struct SipKey {
  enum Kind { kChar, kShift, kBackspace, kEnter, kSwitch };
  Kind kind = kChar;
  // What a tap types (kChar: shifted when the shift is on; kBackspace 8,
  // kEnter 13); 0 for keys that only change the panel.
  WCHAR ch = 0;
  // What the key shows.
  std::u16string label;
  // In the panel's client coordinates.
  RECT rect{};
};

// The keys of `layout` placed in a panel of `width` × `height`, labels as
// they show with the shift on or off.
std::vector<SipKey> SipKeys(SipLayout layout, bool shifted, int width, int height);

// The index in `keys` of the key under `point`; -1 between keys.
int SipKeyAt(const std::vector<SipKey>& keys, POINT point);

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_SHELL_SIP_KEYBOARD_H_
