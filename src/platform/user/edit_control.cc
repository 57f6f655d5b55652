/*
 * Implements the EDIT window class. A per-window EditState, reached through a window property,
 * holds the text, the selection, the limit, the font, the margins and the scroll state. Measure
 * takes a snapshot of the text as shown (starred for ES_PASSWORD) and lays it out in the edit's
 * font, for hit tests, caret moves, scrolling and painting. Every edit goes through
 * ReplaceSelection, which stores the text, scrolls to the caret, repaints and sends WM_COMMAND
 * notifications to the parent. EditProc dispatches the messages and frees the state on
 * WM_NCDESTROY.
 */
#include "platform/user/edit_control.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/clipboard.h"
#include "platform/kernel/format_message.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_object.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/gdi/text.h"

namespace platform {
namespace {

// StateOf creates the EditState stored under this name, and EditProc's WM_NCDESTROY removes and
// deletes it.
constexpr WCHAR kStateProp[] = u"WuzoEditState";

// One shown line: text units [start, end); the next line starts at `next`
// (after the line break or the spaces dropped at a wrap).
struct Line {
  // For a wrapped line, end stops before the dropped spaces and next skips past them. For example,
  // "ab cd" split after the space gives {0, 2, 3}.
  int start;
  int end;
  int next;
};

struct EditState {
  std::u16string text;
  // anchor and caret are UTF-16 unit positions in [0, Length()], and the anchor may lie after the
  // caret.
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret is
  // ReplaceSelection cuts insertions so the text never grows past this limit. Lowering the limit
  // leaves longer text as it is.
  int limit = kEditMaxText;
  HFONT font = nullptr;
  int left_margin = 0;
  int right_margin = 0;
  int scroll_x = 0;    // single line: pixels scrolled off on the left
  int first_line = 0;  // multi-line: the top visible line
  bool focused = false;
  bool selecting = false;

  int SelStart() const { return std::min(anchor, caret); }
  int SelEnd() const { return std::max(anchor, caret); }
  int Length() const { return static_cast<int>(text.size()); }
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool IsMultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// The state is built lazily, on the first message after creation, and it takes its text from the
// title that DefWindowProcW stored at creation. The buffer is made one unit longer to hold the
// terminator and then trimmed to the real length.
EditState* StateOf(HWND hwnd) {
  auto* state = static_cast<EditState*>(GetPropW(hwnd, kStateProp));
  if (state) return state;
  state = new EditState;
  // The creation title is the first text.
  int length = static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  state->text.resize(length + 1);
  DefWindowProcW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&state->text[0]));
  state->text.resize(length);
  SetPropW(hwnd, kStateProp, state);
  return state;
}

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The position before `pos`, keeping "\r\n" and surrogate pairs whole.
int PrevPos(const std::u16string& t, int pos) {
  if (pos <= 0) return 0;
  if (pos >= 2 && ((t[pos - 2] == u'\r' && t[pos - 1] == u'\n') ||
                   (IsHighSurrogate(t[pos - 2]) && IsLowSurrogate(t[pos - 1])))) {
    return pos - 2;
  }
  return pos - 1;
}

// The mirror of PrevPos: in "a\r\nb" the position after 1 is 3.
int NextPos(const std::u16string& t, int pos) {
  int n = static_cast<int>(t.size());
  if (pos >= n) return n;
  if (pos + 1 < n && ((t[pos] == u'\r' && t[pos + 1] == u'\n') ||
                      (IsHighSurrogate(t[pos]) && IsLowSurrogate(t[pos + 1])))) {
    return pos + 2;
  }
  return pos + 1;
}

// Measures in the edit's font, and knows the text as shown.
class Measure {
 public:
  // A Measure is a snapshot: shown_ and lines_ are computed once here, so callers build a new one
  // after any change to the text, scroll or margins. Its memory DC holds the font until the
  // destructor restores the old one and deletes the DC.
  Measure(HWND hwnd, const EditState& state) : hwnd_(hwnd), state_(state) {
    dc_ = CreateCompatibleDC(nullptr);
    old_font_ = SelectObject(dc_, FontOf(state));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // Kept at least 1 because PosAtPoint and visible_lines divide by it.
    line_height_ = std::max<int>(1, tm.tmHeight);
    // Every unit becomes one '*', so all widths are measured on the masked text.
    shown_ = (StyleOf(hwnd) & ES_PASSWORD) ? std::u16string(state.text.size(), u'*') : state.text;
    RECT client{};
    GetClientRect(hwnd, &client);
    client_ = client;
    // The width between the margins, at least 1 pixel so that wrapping always has room to work
    // with.
    text_width_ =
        std::max(1, static_cast<int>(client.right - state.left_margin - state.right_margin));
    lines_ = Layout();
  }
  ~Measure() {
    SelectObject(dc_, old_font_);
    DeleteDC(dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  static HGDIOBJ FontOf(const EditState& state) {
    return state.font ? static_cast<HGDIOBJ>(state.font) : GetStockObject(SYSTEM_FONT);
  }

  int Width(int start, int end) const {
    if (end <= start) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc_, shown_.data() + start, end - start, &size);
    return size.cx;
  }

  // The last line starting at or before pos. A position where one line ends and the next begins
  // belongs to the later line, and positions inside dropped spaces belong to the earlier one.
  int LineOf(int pos) const {
    int index = 0;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
      if (lines_[i].start <= pos) index = i;
    }
    return index;
  }

  int XOf(int pos) const {
    const Line& line = lines_[LineOf(pos)];
    // Clamped to line.end, so a position inside dropped spaces sits at the line's right edge.
    return Width(line.start, std::min(pos, line.end));
  }

  // The position on line `index` nearest to `x` (text coordinates).
  int PosAtX(int index, int x) const {
    const Line& line = lines_[index];
    int best = line.start;
    int best_distance = x < 0 ? -x : x;
    for (int pos = NextPos(shown_, line.start); pos <= line.end && pos > line.start;
         pos = NextPos(shown_, pos)) {
      int distance = Width(line.start, pos) - x;
      if (distance < 0) distance = -distance;
      if (distance < best_distance) {
        best = pos;
        best_distance = distance;
      }
      if (pos == line.end) break;
    }
    return best;
  }

  // The position under a client point.
  int PosAtPoint(int x, int y) const {
    // A negative y maps to the line above the first visible one, and the result is clamped to
    // existing lines. With a height of 16, first_line 2 and y 40, the index is 4.
    int index = state_.first_line + (y < 0 ? -1 : y / line_height_);
    index = std::max(0, std::min(index, static_cast<int>(lines_.size()) - 1));
    return PosAtX(index, x - state_.left_margin + state_.scroll_x);
  }

  HDC dc() const { return dc_; }
  const std::u16string& shown() const { return shown_; }
  const std::vector<Line>& lines() const { return lines_; }
  int line_height() const { return line_height_; }
  int text_width() const { return text_width_; }
  int visible_lines() const { return std::max(1, static_cast<int>(client_.bottom) / line_height_); }

 private:
  // The result always holds at least one line, because even empty text yields {0, 0, 0}, so
  // lines_[LineOf(pos)] is always valid. A single-line edit is one line over the whole text, line
  // breaks included.
  std::vector<Line> Layout() const {
    int n = static_cast<int>(shown_.size());
    std::vector<Line> lines;
    if (!IsMultiLine(hwnd_)) {
      lines.push_back({0, n, n});
      return lines;
    }
    int p = 0;
    while (true) {
      int e = p;
      while (e < n && shown_[e] != u'\r' && shown_[e] != u'\n') ++e;
      WrapParagraph(p, e, &lines);
      if (e >= n) break;
      // The break is skipped whole, and the previous line's next points past it. A text ending in
      // a break gets an empty last line at n, so "ab\r\n" gives {0, 2, 4} and {4, 4, 4}.
      p = (e + 1 < n && shown_[e] == u'\r' && shown_[e + 1] == u'\n') ? e + 2 : e + 1;
      lines.back().next = p;
      if (p >= n) {
        lines.push_back({n, n, n});
        break;
      }
    }
    return lines;
  }

  // Breaks [start, end) at spaces, else wherever the width runs out (as
  // between CJK characters).
  void WrapParagraph(int start, int end, std::vector<Line>* lines) const {
    int s = start;
    while (true) {
      int fit = 0;
      SIZE size{};
      GetTextExtentExPointW(dc_, shown_.data() + s, end - s, text_width_, &fit, nullptr, &size);
      if (s + fit >= end) {
        lines->push_back({s, end, end});
        return;
      }
      int cut = s + std::max(1, fit);
      if (IsLowSurrogate(shown_[cut]) && cut - 1 > s) --cut;
      int space = cut;
      while (space > s && shown_[space] != u' ') --space;
      int line_end = cut;
      int next = cut;
      if (space > s) {
        line_end = space;
        next = space;
        while (next < end && shown_[next] == u' ') ++next;
      }
      lines->push_back({s, line_end, next});
      if (next >= end) return;
      s = next;
    }
  }

  HWND hwnd_;
  const EditState& state_;
  HDC dc_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
  int line_height_ = 1;
  int text_width_ = 1;
  RECT client_{};
  std::u16string shown_;
  std::vector<Line> lines_;
};

// The parent gets WM_COMMAND with the control ID in the low word and the code in the high word.
// This is sent, so the parent's handler runs before the edit goes on.
void Notify(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  WORD id = static_cast<WORD>(GetWindowLongPtrW(hwnd, GWL_ID));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

void Invalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void ScrollToCaret(HWND hwnd, EditState* state) {
  Measure m(hwnd, *state);
  if (IsMultiLine(hwnd)) {
    state->scroll_x = 0;
    int index = m.LineOf(state->caret);
    int shown = m.visible_lines();
    int last = static_cast<int>(m.lines().size()) - 1;
    state->first_line = std::min(state->first_line, std::max(0, last - shown + 1));
    if (index < state->first_line) state->first_line = index;
    if (index >= state->first_line + shown) state->first_line = index - shown + 1;
    return;
  }
  int x = m.XOf(state->caret);
  int total = m.Width(0, state->Length());
  int width = m.text_width();
  // Keep the text filling the box when it shrank.
  if (state->scroll_x > 0 && total - state->scroll_x < width) {
    state->scroll_x = std::max(0, total - width + 1);
  }
  if (x < state->scroll_x) state->scroll_x = x;
  // With a width of 100 and the caret at x 130, the scroll becomes 31, keeping the caret inside
  // [scroll_x, scroll_x + width).
  if (x >= state->scroll_x + width) state->scroll_x = x - width + 1;
}

// Keeps the window's stored text (read across threads) equal to the edit's.
void StoreText(HWND hwnd, const EditState& state) {
  // Calling DefWindowProcW directly, rather than sending WM_SETTEXT, avoids EditProc's WM_SETTEXT
  // case, which would reset the selection.
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.c_str()));
}

// Replaces the selection with `insert`, cut at the limit. Returns whether
// the text changed.
bool ReplaceSelection(HWND hwnd, EditState* state, std::u16string insert) {
  int a = state->SelStart();
  int b = state->SelEnd();
  long long room = static_cast<long long>(state->limit) - (state->Length() - (b - a));
  bool cut = false;
  if (room < 0) room = 0;
  if (static_cast<long long>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(room));
    if (!insert.empty() && IsHighSurrogate(insert.back())) insert.pop_back();
    cut = true;
  }
  if (insert.empty() && a == b) {
    if (cut) Notify(hwnd, EN_MAXTEXT);
    return false;
  }
  state->text.replace(a, b - a, insert);
  state->anchor = state->caret = a + static_cast<int>(insert.size());
  StoreText(hwnd, *state);
  ScrollToCaret(hwnd, state);
  Invalidate(hwnd);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
  if (cut) Notify(hwnd, EN_MAXTEXT);
  return true;
}

// Deletes the selection, or else one character before or after the caret.
void DeleteChar(HWND hwnd, EditState* state, bool forward) {
  // With no selection, one character before or after the caret becomes the selection, so \r\n and
  // surrogate pairs are deleted whole. At either end of the text nothing happens and no
  // notification is sent.
  if (state->anchor == state->caret) {
    int other = forward ? NextPos(state->text, state->caret) : PrevPos(state->text, state->caret);
    if (other == state->caret) return;
    state->anchor = other;
  }
  ReplaceSelection(hwnd, state, std::u16string());
}

void CopySelection(HWND hwnd, const EditState& state) {
  // Nothing is copied from a password edit or from an empty selection.
  if ((StyleOf(hwnd) & ES_PASSWORD) || state.anchor == state.caret) return;
  std::u16string part = state.text.substr(state.SelStart(), state.SelEnd() - state.SelStart());
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (part.size() + 1) * sizeof(WCHAR)));
  if (block) {
    std::memcpy(block, part.c_str(), (part.size() + 1) * sizeof(WCHAR));
    // SetClipboardData takes the block when it succeeds; when it fails, the block is freed here.
    if (!SetClipboardData(CF_UNICODETEXT, block)) LocalFree(block);
  }
  CloseClipboard();
}

void Paste(HWND hwnd, EditState* state) {
  std::u16string text;
  if (!OpenClipboard(hwnd)) return;
  if (auto* block = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))) text = block;
  CloseClipboard();
  if (!IsMultiLine(hwnd)) {
    // A single-line edit keeps only the clipboard text before its first line break.
    size_t end = text.find_first_of(u"\r\n");
    if (end != std::u16string::npos) text.resize(end);
  }
  ReplaceSelection(hwnd, state, text);
}

// Backspace deletes before the caret, and Enter inserts \r\n only in a multi-line edit. Other
// control characters and DEL are ignored, and ES_NUMBER accepts only the digits 0 to 9.
LRESULT OnChar(HWND hwnd, EditState* state, WCHAR ch) {
  if (ch == VK_BACK) {
    DeleteChar(hwnd, state, false);
    return 0;
  }
  if (ch == u'\r') {
    if (IsMultiLine(hwnd)) ReplaceSelection(hwnd, state, u"\r\n");
    return 0;
  }
  if (ch < 0x20 || ch == 0x7F) return 0;
  if ((StyleOf(hwnd) & ES_NUMBER) && (ch < u'0' || ch > u'9')) return 0;
  ReplaceSelection(hwnd, state, std::u16string(1, ch));
  return 0;
}

// The Measure lives in an inner block, so its DC and layout are gone before DeleteChar or
// ScrollToCaret builds new ones. Shift moves only the caret and so extends the selection. Up and
// Down keep the caret's x on the neighbouring line and leave it in place at the first or last
// line. Unhandled keys return 0 with no effect.
LRESULT OnKeyDown(HWND hwnd, EditState* state, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool has_selection = state->anchor != state->caret;
  int pos = state->caret;
  {
    Measure m(hwnd, *state);
    const Line& line = m.lines()[m.LineOf(pos)];
    switch (vk) {
      case VK_LEFT:
        // Without Shift, an existing selection collapses to its left or right edge instead of
        // moving one character.
        pos = (has_selection && !shift) ? state->SelStart() : PrevPos(state->text, pos);
        break;
      case VK_RIGHT:
        pos = (has_selection && !shift) ? state->SelEnd() : NextPos(state->text, pos);
        break;
      case VK_HOME:
        pos = line.start;
        break;
      case VK_END:
        pos = line.end;
        break;
      case VK_UP:
      case VK_DOWN: {
        int index = m.LineOf(pos) + (vk == VK_UP ? -1 : 1);
        if (index < 0 || index >= static_cast<int>(m.lines().size())) break;
        pos = m.PosAtX(index, m.XOf(pos));
        break;
      }
      case VK_DELETE:
        break;
      default:
        return 0;
    }
  }
  if (vk == VK_DELETE) {
    DeleteChar(hwnd, state, true);
    return 0;
  }
  state->caret = pos;
  if (!shift) state->anchor = pos;
  ScrollToCaret(hwnd, state);
  Invalidate(hwnd);
  return 0;
}

// The whole client area is filled here, which is why WM_ERASEBKGND does nothing. The paint DC gets
// the font separately, because Measure only measures in its own memory DC. While focused, the
// selected part of each line is drawn again over a highlight band, and the caret is a 1-pixel bar.
void Paint(HWND hwnd, EditState* state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  Measure m(hwnd, *state);
  HGDIOBJ old_font = SelectObject(dc, Measure::FontOf(*state));
  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF text_color = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  // Clipped to the area between the margins, so text scrolled sideways does not draw over them.
  IntersectClipRect(dc, state->left_margin, 0, client.right - state->right_margin, client.bottom);
  int height = m.line_height();
  int sel_start = state->SelStart();
  int sel_end = state->SelEnd();
  const std::u16string& shown = m.shown();
  int x0 = state->left_margin - state->scroll_x;
  const std::vector<Line>& lines = m.lines();
  for (int i = state->first_line; i < static_cast<int>(lines.size()); ++i) {
    int y = (i - state->first_line) * height;
    if (y >= client.bottom) break;
    const Line& line = lines[i];
    SetTextColor(dc, text_color);
    ExtTextOutW(dc, x0, y, 0, nullptr, shown.data() + line.start, line.end - line.start, nullptr);
    int from = std::max(sel_start, line.start);
    int to = std::min(sel_end, line.end);
    if (state->focused && from < to) {
      RECT band{x0 + m.Width(line.start, from), y, x0 + m.Width(line.start, to), y + height};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      ExtTextOutW(dc, band.left, y, 0, nullptr, shown.data() + from, to - from, nullptr);
    }
  }
  if (state->focused) {
    int index = m.LineOf(state->caret);
    int x = x0 + m.XOf(state->caret);
    int y = (index - state->first_line) * height;
    RECT caret{x, y, x + 1, y + height};
    HBRUSH brush = CreateSolidBrush(text_color);
    FillRect(dc, &caret, brush);
    DeleteObject(brush);
  }
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCDESTROY) {
    delete static_cast<EditState*>(RemovePropW(hwnd, kStateProp));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Creation messages skip StateOf, so the window text from creation is stored before the state
  // first reads it.
  if (message == WM_NCCREATE || message == WM_CREATE) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  EditState* state = StateOf(hwnd);
  switch (message) {
    case WM_CHAR:
      return OnChar(hwnd, state, static_cast<WCHAR>(wparam));
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, state, static_cast<UINT>(wparam));
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lparam);
      // A null pointer empties the text. The selection and both scroll values go back to 0, and no
      // EN_CHANGE is sent.
      state->text = text ? text : u"";
      state->anchor = state->caret = 0;
      state->scroll_x = 0;
      state->first_line = 0;
      StoreText(hwnd, *state);
      Invalidate(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      int size = static_cast<int>(wparam);
      auto* buffer = reinterpret_cast<LPWSTR>(lparam);
      // Copies at most size - 1 units plus a terminator and returns the count. For "hello" with a
      // size of 4, it writes "hel" and returns 3.
      if (size <= 0 || !buffer) return 0;
      int count = std::min(state->Length(), size - 1);
      std::memcpy(buffer, state->text.data(), count * sizeof(WCHAR));
      buffer[count] = 0;
      return count;
    }
    case WM_GETTEXTLENGTH:
      return state->Length();
    case EM_GETSEL: {
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = state->SelStart();
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = state->SelEnd();
      // The return value packs each position into 16 bits, while the DWORD pointers receive them
      // whole.
      return MAKELONG(state->SelStart(), state->SelEnd());
    }
    case EM_SETSEL: {
      int start = static_cast<int>(wparam);
      int end = static_cast<int>(lparam);
      int length = state->Length();
      // A start of -1 collapses the selection to the caret. Otherwise an end that is negative or
      // past the text becomes the length, and the caret goes to end, so (2, -1) on 5 units selects
      // 2 to 5 with the caret at 5.
      if (start == -1) {
        state->anchor = state->caret;
      } else {
        if (end < 0 || end > length) end = length;
        state->anchor = std::max(0, std::min(start, length));
        state->caret = end;
      }
      Invalidate(hwnd);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(hwnd, state);
      Invalidate(hwnd);
      return TRUE;
    case EM_REPLACESEL: {
      auto* text = reinterpret_cast<LPCWSTR>(lparam);
      ReplaceSelection(hwnd, state, text ? text : u"");
      return 0;
    }
    case EM_LIMITTEXT: {
      size_t limit = static_cast<size_t>(wparam);
      // 0, or anything above kEditMaxText, sets kEditMaxText.
      state->limit = (limit == 0 || limit > static_cast<size_t>(kEditMaxText))
                         ? kEditMaxText
                         : static_cast<int>(limit);
      return 0;
    }
    case EM_SETMARGINS:
      if (wparam & EC_LEFTMARGIN) state->left_margin = LOWORD(lparam);
      if (wparam & EC_RIGHTMARGIN) state->right_margin = HIWORD(lparam);
      ScrollToCaret(hwnd, state);
      Invalidate(hwnd);
      return 0;
    case WM_SETFONT:
      // The edit only borrows the font, since nothing here deletes it. The low word of lparam
      // decides whether to repaint.
      state->font = reinterpret_cast<HFONT>(wparam);
      ScrollToCaret(hwnd, state);
      if (LOWORD(lparam)) Invalidate(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_CUT:
      // Cutting does nothing in a password edit.
      if (StyleOf(hwnd) & ES_PASSWORD) return 0;
      CopySelection(hwnd, *state);
      if (state->anchor != state->caret) ReplaceSelection(hwnd, state, std::u16string());
      return 0;
    case WM_COPY:
      CopySelection(hwnd, *state);
      return 0;
    case WM_PASTE:
      Paste(hwnd, state);
      return 0;
    case WM_CLEAR:
      if (state->anchor != state->caret) ReplaceSelection(hwnd, state, std::u16string());
      return 0;
    case WM_LBUTTONDOWN: {
      // Focus comes first because WM_SETFOCUS may scroll, and the Measure built after it hit-tests
      // with the new scroll values. Capture lets the drag go on outside the window.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      Measure m(hwnd, *state);
      state->caret = m.PosAtPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      if (!(wparam & MK_SHIFT)) state->anchor = state->caret;
      state->selecting = true;
      SetCapture(hwnd);
      Invalidate(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      // A drag moves only the caret, so the anchor from the button press stays fixed.
      if (state->selecting && GetCapture() == hwnd) {
        {
          Measure m(hwnd, *state);
          state->caret = m.PosAtPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        }
        ScrollToCaret(hwnd, state);
        Invalidate(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (state->selecting) {
        state->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends the drag.
      state->selecting = false;
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      ScrollToCaret(hwnd, state);
      Invalidate(hwnd);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      state->selecting = false;
      Invalidate(hwnd);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Invalidate(hwnd);
      return 0;
    case WM_SIZE:
      ScrollToCaret(hwnd, state);
      Invalidate(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd, state);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

WNDCLASSW EditClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = EditProc;
  // A system colour brush is given as the colour index plus 1.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = u"EDIT";
  return wc;
}

}  // namespace platform
