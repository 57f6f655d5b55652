// NativeTextfieldWce: the platform edit of a Textfield, a child window of the
// "ViewsTextfieldEdit" class (the platform's EDIT under another name). Every
// keystroke is offered to the field's controller first and each change of
// the text is reported once. While the edit has the focus the soft keyboard
// is up with an empty menu bar, and an enclosing "draggable_viewex" view is
// moved up so that the field stays above the keyboard; blurring puts all of
// it back. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WCE_H_
#define WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WCE_H_

#include <string>

#include "views/controls/textfield/native_textfield_wrapper.h"

namespace views {

class NativeViewHost;

class NativeTextfieldWce : public NativeTextfieldWrapper {
 public:
  // REQUIRES: `textfield` is in a widget. Makes the edit window.
  explicit NativeTextfieldWce(Textfield* textfield);
  ~NativeTextfieldWce() override;
  NativeTextfieldWce(const NativeTextfieldWce&) = delete;
  NativeTextfieldWce& operator=(const NativeTextfieldWce&) = delete;

  // NativeTextfieldWrapper:
  std::u16string GetText() const override;
  void UpdateText() override;
  void AppendText(const std::u16string& text) override;
  std::u16string GetSelectedText() const override;
  void SelectAll() override;
  void ClearSelection() override;
  void UpdateBorder() override;
  void UpdateTextColor() override {}
  void UpdateBackgroundColor() override {}
  void UpdateReadOnly() override {}
  void UpdateFont() override;
  void UpdateEnabled() override;
  gfx::Insets CalculateInsets() override;
  void SetHorizontalMargins(int left, int right) override;
  void SetFocus() override;
  View* GetView() override;
  HWND GetTestingHandle() const override { return edit_; }

  // How far the enclosing scroll view is moved up now.
  int drag_view_offset() const { return drag_view_offset_; }
  HWND menu_bar() const { return menu_bar_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT CallEdit(UINT message, WPARAM wparam, LPARAM lparam);

  // Offers a key to the controller, then to the edit, and reports a change.
  void HandleKeystroke(UINT message, WORD key, UINT repeat_count, UINT flags);
  void OnKeyDown(WORD key, UINT repeat_count, UINT flags);
  // WM_CUT or WM_PASTE to the edit, reporting a change.
  void ClipboardCommand(UINT message);
  void ReportChangeSince(const std::u16string& before);
  void OnSetFocus(HWND losing);
  void OnKillFocus(HWND gaining);
  View* FindDragView() const;

  HWND edit_ = nullptr;
  Textfield* textfield_;
  NativeViewHost* container_;
  int drag_view_offset_ = 0;
  int last_width_ = 0;
  int last_height_ = 0;
  HWND menu_bar_ = nullptr;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WCE_H_
