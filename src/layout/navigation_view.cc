/*
 * Keeps the pages as ordered children, the last on top, and records in slid_in_ the pages that
 * came by slide, so PopView sends them back the same way. Slides are ViewAnimationGroup bounds
 * animations whose completion deletes a slid-out page; immediate changes lay out and repaint
 * through StackChanged. ViewHierarchyChanged drops a page's mark whenever it leaves.
 */
#include "layout/navigation_view.h"

#include "layout/view_animation_group.h"

namespace layout {

const char NavigationView::kViewClassName[] = "NavigationView";

NavigationView::NavigationView() = default;

NavigationView::~NavigationView() = default;

views::View* NavigationView::GetTopView() const {
  int count = GetChildViewCount();
  return count ? GetChildViewAt(count - 1) : nullptr;
}

bool NavigationView::PushView(views::View* view, bool animated) {
  views::View* previous = GetTopView();
  // Without a page to cover, or when no slide is asked for, the page is added at once.
  if (!animated || !previous) {
    AddChildView(view);
    StackChanged();
    return true;
  }
  ViewAnimationGroup* group = ViewAnimationGroup::Create(nullptr);
  // Create returns null while another group exists; returning before the mark and the add leaves
  // the stack and the page untouched.
  if (!group) return false;
  slid_in_.insert(view);
  AddChildView(view);
  const int w = width();
  const int h = height();
  gfx::Rect entering(w, 0, w, h);
  // Placed at the right edge now, so nothing shows it elsewhere before the
  // first frame.
  view->SetBoundsRect(entering);
  group->AddBoundsAnimation(view, entering, gfx::Rect(0, 0, w, h));
  gfx::Rect covered = previous->GetBounds();
  // The covered page moves one width left, e.g. from (0, 0, 240, 320) to (-240, 0, 240, 320).
  gfx::Rect left_of(covered.x() - covered.width(), covered.y(), covered.width(),
                    covered.height());
  group->AddBoundsAnimation(previous, covered, left_of);
  group->Start();
  return true;
}

void NavigationView::PopView(views::View* view, bool /*animate_wish*/, bool delete_view) {
  int count = GetChildViewCount();
  if (!view || count == 0 || view != GetTopView()) return;
  views::View* below = count > 1 ? GetChildViewAt(count - 2) : nullptr;
  // The reverse slide also needs a page below to uncover; a marked page with none leaves at once.
  if (slid_in_.count(view) && below) {
    ViewAnimationGroup* group = ViewAnimationGroup::Create(nullptr);
    // A refused group leaves the page on top with its mark kept, so a later pop can still slide
    // it.
    if (!group) return;
    slid_in_.erase(view);
    gfx::Rect leaving = view->GetBounds();
    group->AddBoundsAnimation(
        view, leaving,
        gfx::Rect(leaving.x() + leaving.width(), leaving.y(), leaving.width(), leaving.height()));
    gfx::Rect uncovered = below->GetBounds();
    group->AddBoundsAnimation(below, uncovered,
                              gfx::Rect(0, 0, uncovered.width(), uncovered.height()));
    // The completion deletes the page, so delete_view is not consulted on this path.
    group->SetCompletion(&NavigationView::FinishSlideOut, view);
    group->Start();
    return;
  }
  RemoveChildView(view);
  if (delete_view) delete view;
  StackChanged();
}

void NavigationView::DetachView(views::View* view) {
  if (!view || view->GetParent() != this) return;
  RemoveChildView(view);
  StackChanged();
}

void NavigationView::Layout() {
  const int w = width();
  const int h = height();
  views::View* top = GetTopView();
  for (int i = 0; i < GetChildViewCount(); ++i) {
    views::View* page = GetChildViewAt(i);
    // A non-top page left of 0 stays at -w, e.g. -240 for a 240-wide view; every other page fills
    // the view.
    if (page != top && page->x() < 0) {
      page->SetBounds(-w, 0, w, h);
    } else {
      page->SetBounds(0, 0, w, h);
    }
  }
  views::View::Layout();
}

const char* NavigationView::GetClassName() const { return kViewClassName; }

void NavigationView::ViewHierarchyChanged(bool is_add, views::View* parent, views::View* child) {
  // However a page leaves, its slide mark goes with it, so a later page at
  // the same address starts without one.
  if (!is_add && parent == this) slid_in_.erase(child);
}

void NavigationView::FinishSlideOut(void* /*context*/, void* page) {
  // Deleting an attached view takes it out of its parent first.
  delete static_cast<views::View*>(page);
}

void NavigationView::StackChanged() {
  Layout();
  SchedulePaint();
}

}  // namespace layout
