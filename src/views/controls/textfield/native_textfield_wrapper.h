// NativeTextfieldWrapper: what a Textfield asks of its platform edit.
#ifndef WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WRAPPER_H_
#define WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WRAPPER_H_

#include <string>

#include "platform/win_types.h"
#include "views/insets.h"

namespace views {

class Textfield;
class View;

class NativeTextfieldWrapper {
 public:
  virtual ~NativeTextfieldWrapper() = default;

  // The edit's whole text.
  virtual std::u16string GetText() const = 0;
  // Pushes the field's text into the edit; reports no change.
  virtual void UpdateText() = 0;
  // Inserts `text` at the end of the edit's text.
  virtual void AppendText(const std::u16string& text) = 0;
  virtual std::u16string GetSelectedText() const = 0;
  // Selects everything, the caret at the start.
  virtual void SelectAll() = 0;
  virtual void ClearSelection() = 0;
  virtual void UpdateBorder() = 0;
  virtual void UpdateTextColor() = 0;
  virtual void UpdateBackgroundColor() = 0;
  virtual void UpdateReadOnly() = 0;
  virtual void UpdateFont() = 0;
  virtual void UpdateEnabled() = 0;
  virtual gfx::Insets CalculateInsets() = 0;
  virtual void SetHorizontalMargins(int left, int right) = 0;
  virtual void SetFocus() = 0;
  // The view that shows the edit inside the field.
  virtual View* GetView() = 0;
  virtual HWND GetTestingHandle() const = 0;

  // Makes the platform edit of `field`, a child of its widget's window.
  // REQUIRES: the field is in a widget.
  static NativeTextfieldWrapper* CreateWrapper(Textfield* field);
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_TEXTFIELD_NATIVE_TEXTFIELD_WRAPPER_H_
