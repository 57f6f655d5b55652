/*
 * Keeps the field's own copy of the text and a display label that covers the field, and makes the
 * platform edit lazily, once, when the field first joins a widget, then pushes the field's state
 * into it. SetText and AppendText write to both copies; UpdateDisplayLabel pulls the edit's text
 * back into text_ before refreshing the label. Layout places the edit's host view inside the
 * field, and focus requests are handed to the edit once it exists.
 */
#include "views/controls/textfield/textfield.h"

#include "app/win/win_util.h"
#include "views/background.h"
#include "views/border.h"
#include "views/controls/label.h"
#include "views/controls/native/native_view_host.h"
#include "views/controls/textfield/native_textfield_wrapper.h"
#include "views/event.h"
#include "views/screen_metrics.h"

namespace views {

namespace {

// Label colours used by UpdateDisplayLabel: the first for the tip while the text is empty, the
// second for the text or its stars.
const SkColor kTipColor = 0xFF888888;
const SkColor kTextColor = 0xFF000000;

}  // namespace

const char Textfield::kViewClassName[] = "views/Textfield";

// No edit is made here because the field has no widget yet; the label starts with the empty text_
// and a 6-pixel left border.
Textfield::Textfield(int style) : style_(style) {
  SetFocusable(true);
  display_label_ = new Label(text_);
  display_label_->SetBorder(Border::CreateEmptyBorder(0, 6, 0, 0));
  AddChildView(display_label_);
  display_label_->SetHorizontalAlignment(Label::ALIGN_LEFT);
}

// The wrapper goes first: it destroys the edit while the views it reports
// to still exist.
Textfield::~Textfield() { native_wrapper_.reset(); }

void Textfield::SetText(const std::u16string& text) {
  text_ = text;
  // UpdateDisplayLabel then reads the text back from the edit, so any change the edit applies (a
  // lowercase field turns "AbC" into "abc") also ends up in text_.
  if (native_wrapper_) native_wrapper_->UpdateText();
  UpdateDisplayLabel();
}

void Textfield::AppendText(const std::u16string& text) {
  text_ += text;
  // The label is not refreshed here, so it keeps showing the old text until the next
  // UpdateDisplayLabel.
  if (native_wrapper_) native_wrapper_->AppendText(text);
}

void Textfield::UpdateDisplayLabel() {
  // Once the edit exists, its text replaces text_.
  if (native_wrapper_) text_ = native_wrapper_->GetText();
  if (!display_label_) return;
  if (text_.empty()) {
    display_label_->SetColor(kTipColor);
    display_label_->SetText(tip_);
  } else {
    display_label_->SetColor(kTextColor);
    // One '*' per UTF-16 unit, so "secret" shows as "******".
    display_label_->SetText((style_ & STYLE_PASSWORD) ? std::u16string(text_.size(), u'*') : text_);
  }
}

void Textfield::SetDisplayTip(bool display_tip) {
  display_tip_ = display_tip;
  // Only the visibility changes here; Layout also stops sizing the label while display_tip_ is
  // false.
  display_label_->SetVisible(display_tip);
}

void Textfield::SetFont(const gfx::Font& font) {
  font_ = font;
  if (native_wrapper_) native_wrapper_->UpdateFont();
  display_label_->SetFont(font);
}

void Textfield::SetTextColor(SkColor color) {
  text_color_ = color;
  use_default_text_color_ = false;
  if (native_wrapper_) native_wrapper_->UpdateTextColor();
}

void Textfield::SetUnactiveBackground(Background* background) {
  display_label_->SetBackground(background);
}

gfx::Size Textfield::GetPreferredSize() {
  gfx::Insets insets;
  // Width is only the horizontal insets. Without an edit the insets are zero, so the size is 0
  // wide and one font height tall.
  if (native_wrapper_) insets = native_wrapper_->CalculateInsets();
  return gfx::Size(insets.left() + insets.right(),
                   font_.GetHeight() + insets.top() + insets.bottom());
}

void Textfield::Layout() {
  gfx::Rect r = GetLocalBounds(true);
  if (native_wrapper_) {
    int margin = ScaleForScreen(6);
    if (IsMultiLine()) {
      r.Inset(margin, margin, margin, margin);
    } else {
      // Centres one line of text vertically: height 40 with a 15-pixel font gives v = 12, which
      // leaves a 16-pixel-tall edit because of the integer division.
      int v = (r.height() - font_.GetHeight()) / 2;
      r.Inset(margin, v, margin, v);
    }
    View* view = native_wrapper_->GetView();
    view->SetBoundsRect(r);
    view->Layout();
  }
  if (display_label_ && display_tip_) display_label_->SetBounds(0, 0, width(), height());
}

void Textfield::SetEnabled(bool flag) {
  View::SetEnabled(flag);
  if (native_wrapper_) native_wrapper_->UpdateEnabled();
}

void Textfield::PaintFocusBorder(gfx::Canvas* /*canvas*/) {}

// Claiming the press and drag keeps the mouse events coming until the release, where the tap is
// handled.
bool Textfield::OnMousePressed(const MouseEvent& /*event*/) { return true; }

bool Textfield::OnMouseDragged(const MouseEvent& /*event*/) { return true; }

void Textfield::OnMouseReleased(const MouseEvent& /*event*/, bool /*canceled*/) {
  // A release that ends a scroll of an enclosing view is not a tap.
  if (InDrag()) return;
  UpdateDisplayLabel();
  Focus();
}

void Textfield::WillTakeFocusByTraversal(bool /*reverse*/) {
  if (native_wrapper_) native_wrapper_->SelectAll();
}

// Backspace always goes to the edit. Alt plus a keypad digit does too, except VK_HOME.
bool Textfield::SkipDefaultKeyEventProcessing(const KeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == VK_BACK) return true;
  return event.IsAltDown() && key != VK_HOME && app::IsNumPadDigit(key, event.IsExtendedKey());
}

const char* Textfield::GetClassName() const { return kViewClassName; }

void Textfield::ViewHierarchyChanged(bool is_add, View* /*parent*/, View* /*child*/) {
  // native_edit_created_ makes this happen at most once for the field's lifetime. Setting the
  // wrapper before AddChildView matters, because that call re-enters this method and must return
  // early.
  if (!is_add || native_wrapper_ || native_edit_created_ || !GetWidget()) return;
  native_edit_created_ = true;
  native_wrapper_.reset(NativeTextfieldWrapper::CreateWrapper(this));
  AddChildView(native_wrapper_->GetView());
  // Copies the field's current state into the new edit.
  native_wrapper_->UpdateText();
  native_wrapper_->UpdateTextColor();
  native_wrapper_->UpdateBackgroundColor();
  native_wrapper_->UpdateReadOnly();
  native_wrapper_->UpdateFont();
  native_wrapper_->UpdateEnabled();
  native_wrapper_->UpdateBorder();
  // The host view is assumed to be a NativeViewHost. Focus on the attached edit window is credited
  // to the field.
  auto* host = static_cast<NativeViewHost*>(native_wrapper_->GetView());
  host->set_focus_view(this);
  host->Attach(native_wrapper_->GetTestingHandle());
}

void Textfield::Focus() {
  if (native_wrapper_) {
    // The edit takes the focus itself; the view focus is used only while no edit exists.
    native_wrapper_->SetFocus();
  } else {
    View::Focus();
  }
}

}  // namespace views
