#include "page_kit/keyboard_form.h"

#include <algorithm>

#include "layout/draggable_view.h"
#include "platform/shell/sip.h"

namespace page_kit {

namespace {

layout::DraggableView* EnclosingScroller(views::View* view) {
  for (views::View* parent = view->GetParent(); parent; parent = parent->GetParent())
    if (auto* scroller = dynamic_cast<layout::DraggableView*>(parent)) return scroller;
  return nullptr;
}

// The top of the soft keyboard on the screen; false while it is not up.
bool KeyboardTop(int* top) {
  SIPINFO info = {};
  info.cbSize = sizeof(info);
  if (!SipGetInfo(&info) || !(info.fdwFlags & SIPF_ON) || IsRectEmpty(&info.rcSipRect))
    return false;
  *top = info.rcSipRect.top;
  return true;
}

int ScreenTop(views::View* view) {
  gfx::Point origin;
  views::View::ConvertPointToScreen(view, &origin);
  return origin.y();
}

// The top of `view` in `ancestor`'s coordinates.
int TopIn(views::View* view, views::View* ancestor) {
  gfx::Point origin;
  views::View::ConvertPointToView(view, ancestor, &origin);
  return origin.y();
}

}  // namespace

void KeyboardForm::Add(views::Textfield* field, views::View* action, views::View* form) {
  if (!field || !action) return;
  if (!form) form = EnclosingScroller(field);
  if (!form) return;
  field->SetController(this);
  entries_[field] = Entry{action, form};
}

void KeyboardForm::ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) {
  if (contents_) contents_->ContentsChanged(sender, new_contents);
}

bool KeyboardForm::OnFocusGaining(views::Textfield* sender, HWND /*losing*/) {
  // Taken before the field lifts its scroll view for the keyboard.
  auto entry = entries_.find(sender);
  if (entry != entries_.end() && !moved_) {
    moved_ = entry->second.form;
    moved_bounds_ = moved_->GetBounds();
  }
  return false;
}

void KeyboardForm::OnFocusGained(views::Textfield* sender, HWND /*losing*/) {
  auto entry = entries_.find(sender);
  if (entry == entries_.end() || moved_ != entry->second.form) return;
  focused_ = sender;
  // The field lifted its scroll view by the keyboard's overlap; room is
  // made from where the form rests instead, scrolled as the user left it.
  PutBack(false);
  Fit(sender);
}

void KeyboardForm::OnFocusLost(views::Textfield* /*sender*/, HWND /*gaining*/) {
  if (!moved_) return;
  views::View* form = moved_;
  PutBack(true);
  moved_ = nullptr;
  focused_ = nullptr;
  if (form->GetParent()) form->GetParent()->SchedulePaint();
}

void KeyboardForm::BeforeLayout() {
  // A layout may leave the form where it is: it is at rest then too.
  if (focused_) PutBack(false);
}

void KeyboardForm::AfterLayout() {
  if (!focused_) return;
  // Where the layout has just put the form is where it now rests.
  moved_bounds_ = moved_->GetBounds();
  Fit(focused_);
}

void KeyboardForm::Fit(views::Textfield* field) {
  int keyboard_top = 0;
  if (!KeyboardTop(&keyboard_top)) return;
  views::View* form = moved_;
  views::View* action = entries_[field].action;
  const gfx::Rect rest = moved_bounds_;
  auto* scroller = dynamic_cast<layout::DraggableView*>(form);
  if (scroller) {
    // The form ends where the keyboard begins, and scrolls within that.
    const int height = std::max(0, keyboard_top - ScreenTop(form));
    if (height < rest.height()) {
      scroller->SetBoundsRect(gfx::Rect(rest.x(), rest.y(), rest.width(), height));
      scroller->ResetScroll();
      scroller->Layout();
      // Scrolled just far enough for the action's bottom to show, but never
      // past the field's top: when both cannot show, the field being typed
      // into stays, at the form's top.
      int offset = TopIn(action, scroller) + action->height() - height;
      offset = std::min(offset, TopIn(field, scroller));
      offset = std::min(offset, scroller->GetMaxScrollOffset());
      scroller->ScrollBy(std::max(offset, 0));
      scroller->Layout();
    }
  } else {
    // Lifted until the action shows, but never above the form's parent, so
    // the field above it stays in view.
    const int overlap = ScreenTop(action) + action->height() - keyboard_top;
    const int lift = std::min(std::max(overlap, 0), rest.y());
    form->SetBoundsRect(gfx::Rect(rest.x(), rest.y() - lift, rest.width(), rest.height()));
    form->Layout();
  }
  if (form->GetParent()) form->GetParent()->SchedulePaint();
}

void KeyboardForm::PutBack(bool from_top) {
  moved_->SetBoundsRect(moved_bounds_);
  auto* scroller = dynamic_cast<layout::DraggableView*>(moved_);
  if (scroller && from_top) scroller->ResetScroll();
  moved_->Layout();
}

void KeyboardFormPage::Layout() {
  keyboard_form_.BeforeLayout();
  views::View::Layout();
  keyboard_form_.AfterLayout();
}

}  // namespace page_kit
