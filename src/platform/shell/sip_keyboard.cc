/*
 * Lays out, paints and runs the soft keyboard panel. SipKeys turns one of two tables of key specs
 * into rectangles sized to the client area. The window procedure tracks the pen on those
 * rectangles and types the tapped key at the focus window. The shift state, the layout and the
 * pressed key live in one Panel that only this procedure touches. Each paint and each pen event
 * computes the keys again from the current panel size and state.
 */
#include "platform/shell/sip_keyboard.h"

#include <algorithm>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/text.h"
#include "platform/shell/shell_state.h"
#include "platform/user/input.h"
#include "platform/user/window.h"

namespace platform {
namespace shell {

namespace {

const COLORREF kPanelColor = RGB(0x9a, 0xa0, 0xa8);
const COLORREF kKeyColor = RGB(0xf4, 0xf4, 0xf4);
const COLORREF kFunctionKeyColor = RGB(0xc8, 0xcc, 0xd2);
const COLORREF kShiftOnColor = RGB(0xa8, 0xcc, 0xf4);
const COLORREF kPressedColor = RGB(0x6c, 0x8c, 0xb8);
const COLORREF kLabelColor = RGB(0x20, 0x20, 0x20);

// Each row is laid on a grid 20 units wide. Letter row 1 is 10 keys of 2 units; row 2 is a 1-unit
// gap and 9 keys; row 3 is 3 + 7×2 + 3; row 4 is 4 + 2 + 8 + 2 + 4.
const int kRows = 4;
const int kUnits = 20;
// A key whose character has no key code of its own is typed as a packet.
const UINT kVkPacket = 0xE7;

// One key of a layout row: its kind, its character or label, its width in
// grid units. A kind of -1 is an empty space of that width.
struct KeySpec {
  int kind;
  char16_t ch;
  int units;
  const char16_t* label;
};

const int kGap = -1;
// A spec of 0 units ends its row; SipKeys stops there.
const KeySpec kEnd{0, 0, 0, nullptr};

#define CHAR_KEY(c) \
  { SipKey::kChar, c, 2, nullptr }

const KeySpec kShiftKey{SipKey::kShift, 0, 3, u"\u21e7"};      // ⇧
const KeySpec kBackspaceKey{SipKey::kBackspace, 8, 3, u"\u21e6"};  // ⇦
const KeySpec kEnterKey{SipKey::kEnter, 13, 4, u"\u21b5"};     // ↵

// Each row has 12 slots and uses at most 11. The unused slots are zero, so they also end the row.
const KeySpec kLetterRows[kRows][12] = {
    {CHAR_KEY(u'q'), CHAR_KEY(u'w'), CHAR_KEY(u'e'), CHAR_KEY(u'r'), CHAR_KEY(u't'),
     CHAR_KEY(u'y'), CHAR_KEY(u'u'), CHAR_KEY(u'i'), CHAR_KEY(u'o'), CHAR_KEY(u'p'), kEnd},
    {{kGap, 0, 1, nullptr}, CHAR_KEY(u'a'), CHAR_KEY(u's'), CHAR_KEY(u'd'), CHAR_KEY(u'f'),
     CHAR_KEY(u'g'), CHAR_KEY(u'h'), CHAR_KEY(u'j'), CHAR_KEY(u'k'), CHAR_KEY(u'l'), kEnd},
    {kShiftKey, CHAR_KEY(u'z'), CHAR_KEY(u'x'), CHAR_KEY(u'c'), CHAR_KEY(u'v'), CHAR_KEY(u'b'),
     CHAR_KEY(u'n'), CHAR_KEY(u'm'), kBackspaceKey, kEnd},
    {{SipKey::kSwitch, 0, 4, u"123"}, CHAR_KEY(u','), {SipKey::kChar, u' ', 8, u""},
     CHAR_KEY(u'.'), kEnterKey, kEnd},
};

const KeySpec kSymbolRows[kRows][12] = {
    {CHAR_KEY(u'1'), CHAR_KEY(u'2'), CHAR_KEY(u'3'), CHAR_KEY(u'4'), CHAR_KEY(u'5'),
     CHAR_KEY(u'6'), CHAR_KEY(u'7'), CHAR_KEY(u'8'), CHAR_KEY(u'9'), CHAR_KEY(u'0'), kEnd},
    {CHAR_KEY(u'@'), CHAR_KEY(u'#'), CHAR_KEY(u'$'), CHAR_KEY(u'%'), CHAR_KEY(u'&'),
     CHAR_KEY(u'*'), CHAR_KEY(u'-'), CHAR_KEY(u'+'), CHAR_KEY(u'('), CHAR_KEY(u')'), kEnd},
    {{SipKey::kChar, u'=', 3, nullptr}, CHAR_KEY(u'!'), CHAR_KEY(u'?'), CHAR_KEY(u'/'),
     CHAR_KEY(u':'), CHAR_KEY(u';'), CHAR_KEY(u'\''), CHAR_KEY(u'"'), kBackspaceKey, kEnd},
    {{SipKey::kSwitch, 0, 4, u"abc"}, CHAR_KEY(u','), {SipKey::kChar, u' ', 8, u""},
     CHAR_KEY(u'.'), kEnterKey, kEnd},
};

#undef CHAR_KEY

// Only the ASCII letters a to z have a shifted form; digits and symbols stay as they are.
WCHAR Shifted(WCHAR ch, bool shifted) {
  return shifted && ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - u'a' + u'A') : ch;
}

// The keyboard's state. Only the panel's window procedure touches it, on the
// thread that made the panel.
struct Panel {
  SipLayout layout = SipLayout::kLetters;
  bool shifted = false;
  int pressed = -1;  // index of the key under the pen, -1 for none
};

Panel& ThePanel() {
  // The panel is allocated once and never destroyed, so it stays usable during program exit.
  static Panel* panel = new Panel;
  return *panel;
}

std::vector<SipKey> PanelKeys(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const Panel& panel = ThePanel();
  // The keys are computed again from the current client size, so hit-testing always matches what
  // was painted.
  return SipKeys(panel.layout, panel.shifted, client.right - client.left,
                 client.bottom - client.top);
}

// Presses and releases the key for `ch` at the focus window, as the
// hardware keyboard would.
void TypeCharacter(WCHAR ch) {
  UINT vk = kVkPacket;
  // Letters and digits use their own key codes, so 'q' and 'Q' both press 'Q'. Characters like ','
  // fall back to kVkPacket.
  if (ch >= u'a' && ch <= u'z') vk = 'A' + (ch - u'a');
  if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')) vk = ch;
  if (ch == u' ') vk = VK_SPACE;
  if (ch == 8) vk = VK_BACK;
  if (ch == 13) vk = VK_RETURN;
  InjectKeyWithChar(vk, true, ch);
  // The key-up carries no character, so only the press types one.
  InjectKeyWithChar(vk, false, 0);
}

void Tap(HWND hwnd, const SipKey& key) {
  Panel& panel = ThePanel();
  switch (key.kind) {
    case SipKey::kShift:
      panel.shifted = !panel.shifted;
      break;
    case SipKey::kSwitch:
      // Switching layouts also drops the shift.
      panel.layout = panel.layout == SipLayout::kLetters ? SipLayout::kSymbols : SipLayout::kLetters;
      panel.shifted = false;
      break;
    case SipKey::kChar:
      TypeCharacter(key.ch);
      // The shift holds for one letter.
      if (panel.shifted && key.ch >= u'A' && key.ch <= u'Z') panel.shifted = false;
      break;
    case SipKey::kBackspace:
    case SipKey::kEnter:
      TypeCharacter(key.ch);
      break;
  }
  // The shift and the layout change the labels, so the whole panel is repainted.
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPressed(HWND hwnd, int index) {
  Panel& panel = ThePanel();
  // Repaints happen only when the pressed key actually changes, which keeps pen moves within one
  // key cheap.
  if (panel.pressed == index) return;
  panel.pressed = index;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PaintPanel(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, client, kPanelColor);
  const Panel& panel = ThePanel();
  std::vector<SipKey> keys = PanelKeys(hwnd);
  LOGFONTW lf{};
  // The font is 45% of a row's height, at least 8; a negative lfHeight asks for character height.
  // For example, a 160-pixel panel gives 160 / 4 × 45 / 100 = 18, so -18.
  lf.lfHeight = -std::max(8, static_cast<int>((client.bottom - client.top) / kRows * 45 / 100));
  lf.lfWeight = FW_NORMAL;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kLabelColor);
  for (size_t i = 0; i < keys.size(); ++i) {
    const SipKey& key = keys[i];
    // Colors in rising precedence: plain or function key, then shift on, then pressed.
    COLORREF color = key.kind == SipKey::kChar ? kKeyColor : kFunctionKeyColor;
    if (key.kind == SipKey::kShift && panel.shifted) color = kShiftOnColor;
    if (static_cast<int>(i) == panel.pressed) color = kPressedColor;
    FillSolidRect(dc, key.rect, color);
    // The space key's label is empty, so it is drawn as a bare key.
    if (key.label.empty()) continue;
    RECT r = key.rect;
    DrawTextW(dc, key.label.c_str(), static_cast<int>(key.label.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The old font is selected back before the new one is deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
}

}  // namespace

std::vector<SipKey> SipKeys(SipLayout layout, bool shifted, int width, int height) {
  const KeySpec(&rows)[kRows][12] = layout == SipLayout::kLetters ? kLetterRows : kSymbolRows;
  // The space between keys and around the edges is 1/40 of the height, at least 1 pixel.
  const int gap = std::max(1, height / 40);
  std::vector<SipKey> keys;
  for (int row = 0; row < kRows; ++row) {
    // Rows split the height minus one gap evenly; each row's top adds a gap, so rows are separated
    // by one gap.
    const int top = gap + row * (height - gap) / kRows;
    const int bottom = (row + 1) * (height - gap) / kRows;
    int unit = 0;
    for (const KeySpec* spec = rows[row]; spec->units; ++spec) {
      // Key edges are computed from unit boundaries, so rounding never piles up across a row. With
      // width 240 and gap 4, a 2-unit key spans x 4 to 23 and the next starts at 27. A gap spec
      // moves the unit count but makes no key.
      const int left = gap + unit * (width - gap) / kUnits;
      unit += spec->units;
      if (spec->kind == kGap) continue;
      const int right = gap + unit * (width - gap) / kUnits - gap;
      SipKey key;
      key.kind = static_cast<SipKey::Kind>(spec->kind);
      key.ch = key.kind == SipKey::kChar ? Shifted(spec->ch, shifted) : spec->ch;
      // Keys without a label show their own, possibly shifted, character.
      key.label = spec->label ? std::u16string(spec->label) : std::u16string(1, key.ch);
      key.rect = RECT{left, top, right, bottom};
      keys.push_back(key);
    }
  }
  return keys;
}

int SipKeyAt(const std::vector<SipKey>& keys, POINT point) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const RECT& r = keys[i].rect;
    // Rectangles are half-open, and the gaps between keys belong to no key, so a point there gives
    // -1.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

LRESULT CALLBACK SipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The coordinates are read as signed 16-bit values, so a captured pen left or above the panel
  // gives negative positions that hit no key.
  const POINT point{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
  switch (message) {
    case WM_CREATE:
      // A new panel window starts on letters, unshifted, with nothing pressed.
      ThePanel() = Panel();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPanel(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture keeps pen moves and the lift coming here even when the pen leaves the panel.
      SetCapture(hwnd);
      SetPressed(hwnd, SipKeyAt(PanelKeys(hwnd), point));
      return 0;
    case WM_MOUSEMOVE:
      // The key under the pen is the one a lift types.
      if (GetCapture() == hwnd) SetPressed(hwnd, SipKeyAt(PanelKeys(hwnd), point));
      return 0;
    case WM_LBUTTONUP: {
      std::vector<SipKey> keys = PanelKeys(hwnd);
      int index = SipKeyAt(keys, point);
      // A key is typed only when the pen lifts on the same key it pressed, so sliding off a key
      // cancels it.
      bool tapped = index >= 0 && index == ThePanel().pressed;
      // pressed is cleared before capture is released, so a WM_CAPTURECHANGED that arrives during
      // the release finds nothing left to change.
      ThePanel().pressed = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (tapped) Tap(hwnd, keys[index]);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press.
      SetPressed(hwnd, -1);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace shell
}  // namespace platform
