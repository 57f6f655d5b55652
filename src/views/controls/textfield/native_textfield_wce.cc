/*
 * Backs a Textfield with a superclassed EDIT window, held by a NativeViewHost container. The class
 * procedure finds the wrapper through GWLP_USERDATA and hands messages to OnMessage, which takes
 * over character, key-down, IME, size and focus messages and passes everything else on to the EDIT
 * procedure. Edits are found by comparing the text before and after a change, and then reported to
 * the display label and the controller. Unless the controller stops it, gaining focus shows the
 * input panel, a menu bar and the panel button, and may raise a draggable ancestor out of the
 * keyboard's way. Losing focus undoes these.
 */
#include "views/controls/textfield/native_textfield_wce.h"

#include <cstring>
#include <vector>

#include "app/l10n_util.h"
#include "app/win/win_util.h"
#include "base/logging.h"
#include "platform/user/edit_control.h"
#include "platform/gdi/gdi_rect.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell.h"
#include "platform/shell/sip.h"
#include "platform/user/window.h"
#include "views/controls/label.h"
#include "views/controls/native/native_view_host.h"
#include "views/controls/textfield/textfield.h"
#include "views/focus/focus_manager.h"
#include "views/shell_calls.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

namespace {

// The window class registered as a superclass of EDIT.
const char16_t kEditClassName[] = u"ViewsTextfieldEdit";
// The class name FindDragView looks for among the field's ancestors.
const char kDragViewClassName[] = "draggable_viewex";

// The EDIT class procedure, which the superclass falls back to; null until
// the class is registered.
WNDPROC g_edit_proc = nullptr;

void RegisterEditClass(WNDPROC proc) {
  // Registration happens once per process. If the EDIT class info cannot be read, nothing is
  // registered, g_edit_proc stays null, and a later construction tries again.
  if (g_edit_proc) return;
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, u"EDIT", &wc)) return;
  g_edit_proc = wc.lpfnWndProc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = kEditClassName;
  RegisterClassW(&wc);
}

// GetKeyState sets the high bit, which makes the value negative, while the key is held.
bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

NativeTextfieldWrapper* NativeTextfieldWrapper::CreateWrapper(Textfield* field) {
  return new NativeTextfieldWce(field);
}

NativeTextfieldWce::NativeTextfieldWce(Textfield* textfield)
    : textfield_(textfield), container_(new NativeViewHost) {
  // The class must exist before CreateWindowExW below uses its name.
  RegisterEditClass(&NativeTextfieldWce::WndProc);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (textfield->style() & Textfield::STYLE_PASSWORD) style |= ES_PASSWORD;
  if (textfield->style() & Textfield::STYLE_NUMBER) style |= ES_NUMBER;
  style |=
      textfield->IsMultiLine() ? (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) : ES_AUTOHSCROLL;
  Widget* widget = textfield->GetWidget();
  HWND parent = widget ? widget->GetNativeView() : nullptr;
  edit_ =
      CreateWindowExW(l10n_util::GetLocaleExtendedStyles(), kEditClassName, u"", style, 0, 0,
                      textfield->width(), textfield->height(), parent, nullptr, nullptr, nullptr);
  // The pointer is stored only after creation. Messages sent during CreateWindowExW find no
  // wrapper and go straight to the EDIT procedure.
  if (edit_) SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A field with a display tip shows its label instead of the edit until it gains focus.
  if (textfield->display_tip()) container_->SetVisible(false);
  if (edit_) SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(textfield->max_count()), 0);
}

NativeTextfieldWce::~NativeTextfieldWce() {
  if (menu_bar_ && IsWindow(menu_bar_)) DestroyWindow(menu_bar_);
  if (edit_ && IsWindow(edit_)) {
    // The field is going away: no message may reach it any more.
    SetWindowLongPtrW(edit_, GWLP_USERDATA, 0);
    DestroyWindow(edit_);
  }
}

std::u16string NativeTextfieldWce::GetText() const {
  if (!edit_) return std::u16string();
  int length = GetWindowTextLengthW(edit_);
  std::vector<WCHAR> buffer(length + 1, 0);
  // The buffer holds the length plus the terminator, and the string is built from the number of
  // characters actually copied.
  int copied = GetWindowTextW(edit_, buffer.data(), length + 1);
  return std::u16string(buffer.data(), copied);
}

void NativeTextfieldWce::UpdateText() {
  std::u16string text = textfield_->text();
  std::u16string adjusted;
  // The locale-adjusted text is used only when the adjustment reports a change.
  if (l10n_util::AdjustStringForLocaleDirection(text, &adjusted)) text = adjusted;
  if (textfield_->style() & Textfield::STYLE_LOWERCASE) text = app::ToLowerASCIICopy(text);
  SetWindowTextW(edit_, text.c_str());
}

void NativeTextfieldWce::AppendText(const std::u16string& text) {
  int length = GetWindowTextLengthW(edit_);
  SendMessageW(edit_, EM_SETSEL, length, length);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  // The caret moves to the end with nothing selected, so the replacement inserts at the end. FALSE
  // marks the insertion as one that cannot be undone.
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::u16string NativeTextfieldWce::GetSelectedText() const {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::u16string text = GetText();
  // An empty or reversed selection, or one that ends past the text, gives an empty string.
  if (start >= end || end > text.size()) return std::u16string();
  return text.substr(start, end - start);
}

void NativeTextfieldWce::SelectAll() {
  // Anchored at the end and extending back to the start, the selection covers all the text.
  SendMessageW(edit_, EM_SETSEL, GetWindowTextLengthW(edit_), 0);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void NativeTextfieldWce::ClearSelection() {
  int length = GetWindowTextLengthW(edit_);
  SendMessageW(edit_, EM_SETSEL, length, length);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void NativeTextfieldWce::UpdateBorder() {
  // SWP_FRAMECHANGED makes the window recompute its frame without moving or resizing.
  SetWindowPos(edit_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

void NativeTextfieldWce::UpdateFont() {
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(textfield_->GetFont().hfont()), TRUE);
  UpdateTextColor();
}

void NativeTextfieldWce::UpdateEnabled() { EnableWindow(edit_, textfield_->IsEnabled()); }

gfx::Insets NativeTextfieldWce::CalculateInsets() { return gfx::Insets(3, 3, 3, 3); }

void NativeTextfieldWce::SetHorizontalMargins(int left, int right) {
  // The left margin goes in the low word and the right margin in the high word.
  SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
}

void NativeTextfieldWce::SetFocus() { ::SetFocus(edit_); }

View* NativeTextfieldWce::GetView() { return container_; }

LRESULT CALLBACK NativeTextfieldWce::WndProc(HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  auto* self = reinterpret_cast<NativeTextfieldWce*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Windows without a wrapper, during creation or destruction, get plain EDIT behaviour.
  if (!self) return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT NativeTextfieldWce::CallEdit(UINT message, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcW(g_edit_proc, edit_, message, wparam, lparam);
}

LRESULT NativeTextfieldWce::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR:
      HandleKeystroke(WM_CHAR, LOWORD(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_IME_CHAR:
      // The character is swallowed without reaching the edit.
      return 0;
    case WM_IME_COMPOSITION: {
      LRESULT result = CallEdit(message, wparam, lparam);
      // Compared against empty, so any non-empty text after a composition step is reported as a
      // change.
      ReportChangeSince(std::u16string());
      return result;
    }
    case WM_IME_ENDCOMPOSITION:
      textfield_->UpdateDisplayLabel();
      if (TextfieldController* controller = textfield_->GetController()) {
        controller->ContentsChanged(textfield_, GetText());
      }
      return CallEdit(message, wparam, lparam);
    case WM_SIZE: {
      // Only a change in width counts as a new layout, and only then are both stored dimensions
      // replaced.
      int width = static_cast<short>(LOWORD(lparam));
      if (width != last_width_) {
        // Laid out anew: the old offset no longer says where the view was.
        drag_view_offset_ = 0;
        last_width_ = width;
        last_height_ = static_cast<short>(HIWORD(lparam));
      }
      return CallEdit(message, wparam, lparam);
    }
    case WM_KEYDOWN:
      OnKeyDown(LOWORD(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<HWND>(wparam));
      return CallEdit(message, wparam, lparam);
    case WM_KILLFOCUS:
      OnKillFocus(reinterpret_cast<HWND>(wparam));
      return CallEdit(message, wparam, lparam);
    default:
      return CallEdit(message, wparam, lparam);
  }
}

void NativeTextfieldWce::HandleKeystroke(UINT message, WORD key, UINT repeat_count, UINT flags) {
  TextfieldController* controller = textfield_->GetController();
  // A controller that returns true consumes the key, and the edit never sees it.
  if (controller && controller->HandleKeystroke(
                        textfield_, Textfield::Keystroke{message, key, repeat_count, flags})) {
    return;
  }
  std::u16string before = GetText();
  CallEdit(message, key, MAKELPARAM(repeat_count, flags));
  // The change is reported only if the edit altered the text.
  ReportChangeSince(before);
}

void NativeTextfieldWce::OnKeyDown(WORD key, UINT repeat_count, UINT flags) {
  bool alt = (flags & KF_ALTDOWN) != 0;
  bool shift = KeyDown(VK_SHIFT);
  bool control = KeyDown(VK_CONTROL);
  // The clipboard keys: `modifier` alone runs `command`; with the other
  // modifier too the key is dropped; otherwise the edit gets it.
  auto clipboard_key = [&](bool modifier, bool other, UINT command) {
    // Example: Ctrl+C copies, Ctrl+Shift+C is dropped, and Alt+C or a plain C goes to the edit.
    // Copy is sent directly because it cannot change the text.
    if (alt || !modifier) {
      HandleKeystroke(WM_KEYDOWN, key, repeat_count, flags);
    } else if (!other) {
      if (command == WM_COPY) {
        SendMessageW(edit_, WM_COPY, 0, 0);
      } else {
        ClipboardCommand(command);
      }
    }
  };
  switch (key) {
    case VK_RETURN:
      // A single-line field drops Return.
      if (textfield_->IsMultiLine()) HandleKeystroke(WM_KEYDOWN, key, repeat_count, flags);
      return;
    case VK_DELETE:
      clipboard_key(shift, control, WM_CUT);
      return;
    case 'X':
      clipboard_key(control, shift, WM_CUT);
      return;
    case 'C':
      clipboard_key(control, shift, WM_COPY);
      return;
    case VK_INSERT:
      // A plain Insert is dropped. Shift+Insert pastes, while Ctrl+Insert, as the non-modifier
      // here, goes to the edit.
      if (!alt && !shift && !control) return;
      clipboard_key(shift, control, WM_PASTE);
      return;
    case 'V':
      clipboard_key(control, shift, WM_PASTE);
      return;
    case 0xBB:  // the '=' key
    case 0xE5:  // a key the input method took
      return;
    default:
      HandleKeystroke(WM_KEYDOWN, key, repeat_count, flags);
  }
}

void NativeTextfieldWce::ClipboardCommand(UINT message) {
  std::u16string before = GetText();
  // Cut and paste go through the before-and-after comparison, so only a real change is reported.
  SendMessageW(edit_, message, 0, 0);
  ReportChangeSince(before);
}

void NativeTextfieldWce::ReportChangeSince(const std::u16string& before) {
  std::u16string now = GetText();
  if (now == before) return;
  textfield_->UpdateDisplayLabel();
  if (TextfieldController* controller = textfield_->GetController()) {
    controller->ContentsChanged(textfield_, now);
  }
}

View* NativeTextfieldWce::FindDragView() const {
  // The search starts at the field's parent and returns the nearest matching ancestor.
  for (View* view = textfield_->GetParent(); view; view = view->GetParent()) {
    if (std::strcmp(view->GetClassName(), kDragViewClassName) == 0) return view;
  }
  return nullptr;
}

void NativeTextfieldWce::OnSetFocus(HWND losing) {
  if (textfield_->display_tip()) {
    Label* label = textfield_->display_label();
    label->SetVisible(false);
    label->SchedulePaintAll();
    // The label is painted at once, so it is gone before the edit appears.
    if (RootView* root = label->GetRootView()) root->PaintNow();
    container_->SetVisible(true);
  }
  TextfieldController* controller = textfield_->GetController();
  // A controller that returns true from OnFocusGaining skips all the keyboard and shell setup
  // below.
  if (!controller || !controller->OnFocusGaining(textfield_, losing)) {
    drag_view_offset_ = 0;
    if (View* drag_view = FindDragView()) {
      SIPINFO sip{};
      sip.cbSize = sizeof(sip);
      RECT edit_rect{};
      // A failed query or an empty panel says nothing of where the keyboard
      // is: nothing moves then.
      if (SipGetInfo(&sip) && !IsRectEmpty(&sip.rcSipRect) && GetWindowRect(edit_, &edit_rect)) {
        // Example: with an edit bottom of 300, a container 20 high at y 2, and a field 24 high,
        // 300 - 20 - 2 + 24 = 302. A panel top of 250 raises the drag view by 52, and that amount
        // is stored so losing focus can move the view back.
        int field_bottom =
            edit_rect.bottom - container_->height() - container_->y() + textfield_->height();
        if (field_bottom > sip.rcSipRect.top) {
          int overlap = field_bottom - sip.rcSipRect.top;
          LOG(INFO) << "set drag view y";
          drag_view->SetBounds(drag_view->x(), drag_view->y() - overlap, drag_view->width(),
                               drag_view->height());
          drag_view_offset_ = overlap;
          LOG(INFO) << "drag view offset:" << overlap;
        }
      }
    }
    Widget* widget = textfield_->GetWidget();
    HWND window = widget ? widget->GetNativeView() : nullptr;
    HWND bar = nullptr;
    if (ShellCreateEmptyMenuBar(window, GetModuleHandleW(nullptr), &bar)) {
      menu_bar_ = bar;
      ShowWindow(menu_bar_, SW_SHOWNORMAL);
    }
    SipShowIM(SIPF_ON);
    ShellFullScreen(window, SHFS_SHOWSIPBUTTON);
  }
  FocusManager* focus_manager = textfield_->GetFocusManager();
  // Without a focus manager, neither the focused view nor the controller's OnFocusGained is
  // updated.
  if (!focus_manager) return;
  focus_manager->SetFocusedView(textfield_);
  if (controller) controller->OnFocusGained(textfield_, losing);
}

void NativeTextfieldWce::OnKillFocus(HWND gaining) {
  // The label is updated first, so it carries the current text when it reappears.
  textfield_->UpdateDisplayLabel();
  if (textfield_->display_tip()) {
    container_->SetVisible(false);
    textfield_->display_label()->SetVisible(true);
  }
  TextfieldController* controller = textfield_->GetController();
  if (!controller || !controller->OnFocusLosing(textfield_, gaining)) {
    if (menu_bar_) {
      DestroyWindow(menu_bar_);
      menu_bar_ = nullptr;
    }
    SipShowIM(SIPF_OFF);
    Widget* widget = textfield_->GetWidget();
    ShellFullScreen(widget ? widget->GetNativeView() : nullptr, SHFS_HIDESIPBUTTON);
    View* drag_view = FindDragView();
    // The view is moved back only by an offset that was stored; a width change since then has
    // already reset the offset to 0.
    if (drag_view && drag_view_offset_ > 0) {
      drag_view->SetBounds(drag_view->x(), drag_view->y() + drag_view_offset_, drag_view->width(),
                           drag_view->height());
      drag_view_offset_ = 0;
    }
  }
  // The controller hears of the loss even when it vetoed the teardown above.
  if (controller) controller->OnFocusLost(textfield_, gaining);
}

}  // namespace views
