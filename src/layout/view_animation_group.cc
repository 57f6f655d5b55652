#include "layout/view_animation_group.h"

#include "app/animation.h"
#include "layout/view_animator.h"
#include "platform/user/window.h"
#include "views/screen_metrics.h"
#include "views/view.h"
#include "views/widget/widget.h"
#include "views/window/window.h"

namespace layout {

namespace {

const char16_t kBoundsProperty[] = u"bound";

}  // namespace

PropertyAnimation::PropertyAnimation(views::View* view, const gfx::Rect& start,
                                     const gfx::Rect& end, const std::u16string& property)
    : view_(view), start_(start), end_(end), property_(property) {}

void PropertyAnimation::Start() {
  if (show_at_start_) view_->SetVisible(true);
}

void PropertyAnimation::End() {
  if (hide_at_end_) view_->SetVisible(false);
}

void PropertyAnimation::Step(const Animation& animation) {
  if (!IsBounds()) return;
  view_->SetBoundsRect(animation.CurrentValueBetweenRects(start_, end_));
  // The whole window at once: the pages move over each other and what they
  // uncover must be drawn in the same frame.
  if (views::Widget* widget = view_->GetWidget()) {
    InvalidateRect(widget->GetNativeView(), nullptr, TRUE);
  }
}

void PropertyAnimation::Finish() {
  if (IsBounds()) view_->SetBoundsRect(end_);
}

bool PropertyAnimation::IsBounds() const { return property_ == kBoundsProperty; }

ViewAnimationGroup* ViewAnimationGroup::Create(void* context) {
  if (IsViewAnimationRunning()) return nullptr;
  return new ViewAnimationGroup(context);
}

ViewAnimationGroup::~ViewAnimationGroup() = default;

void ViewAnimationGroup::AddBoundsAnimation(views::View* view, const gfx::Rect& start,
                                            const gfx::Rect& end) {
  animations_.push_back(std::make_unique<PropertyAnimation>(view, start, end, kBoundsProperty));
  views_.insert(view);
}

void ViewAnimationGroup::SetCompletion(Completion completion, void* argument) {
  completion_ = completion;
  argument_ = argument;
}

void ViewAnimationGroup::Start() { ViewAnimator::Get()->StartGroup(this); }

void ViewAnimationGroup::OnStarted() {
  // Only a window this run disabled is enabled again at its end: one that was
  // disabled already stays as its owner left it.
  views::Window* top = views::GetCurrentTopWindow();
  HWND window = top ? top->GetNativeWindow() : nullptr;
  if (window && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled_window_ = window;
  }
  for (auto& animation : animations_) animation->Start();
}

void ViewAnimationGroup::OnProgressed(const Animation& animation) {
  for (auto& property : animations_) property->Step(animation);
}

void ViewAnimationGroup::OnEnded() {
  for (auto& animation : animations_) animation->End();
  // The window takes input again before the completion runs, so that a
  // completion that starts the next group leaves its window disabled.
  if (disabled_window_) EnableWindow(disabled_window_, TRUE);
  disabled_window_ = nullptr;
  Completion completion = completion_;
  void* context = context_;
  void* argument = argument_;
  delete this;
  if (completion) completion(context, argument);
}

void ViewAnimationGroup::OnCanceled() {
  for (auto& animation : animations_) animation->Finish();
  OnEnded();
}

}  // namespace layout
