// NavigationView: the page stack of the main window. Its children are the
// pages, bottom first; the last child is the top page and fills the view,
// the pages below wait behind it or off-screen to the left. A page can come
// and go at once or with a horizontal slide on the shared view animator
// (the new page enters from the right edge while the old one leaves to the
// left; popping reverses it).
//
// Pages are owned by the view tree. A page remembers whether it was pushed
// with the slide; it leaves the same way. Pages added as plain children
// count as pushed without it. UI thread only.
#ifndef WUZO_LAYOUT_NAVIGATION_VIEW_H_
#define WUZO_LAYOUT_NAVIGATION_VIEW_H_

#include <set>

#include "views/view.h"

namespace layout {

class NavigationView : public views::View {
 public:
  static const char kViewClassName[];

  NavigationView();
  ~NavigationView() override;

  // The last child, or null.
  views::View* GetTopView() const;

  // Makes `view` the top page, at once or with the slide. A slide needs a
  // page to cover; without one the page comes at once. Returns false, with
  // the stack unchanged and `view` still the caller's, when the slide is
  // refused because another view animation runs.
  bool PushView(views::View* view, bool animated);

  // Takes the top page `view` off the stack; nothing happens when `view` is
  // not the top page. A page pushed with the slide slides out to the right
  // and is deleted when the slide ends, whatever `delete_view` says (and
  // stays where it is while another view animation runs); other pages leave
  // at once and are deleted only when `delete_view` is true. `animate_wish`
  // is not used: the way the page came decides.
  void PopView(views::View* view, bool animate_wish, bool delete_view);

  // Takes `view` off the stack wherever it lies, at once and without deleting
  // it; the pages above it stay. Nothing happens when it is not a page here.
  void DetachView(views::View* view);

  // views::View:
  // The top page fills the view; the others stay behind it, or off-screen
  // to the left when a slide left them there.
  void Layout() override;
  const char* GetClassName() const override;
  void ViewHierarchyChanged(bool is_add, views::View* parent, views::View* child) override;

 private:
  // Completion of a slide out: removes and deletes the page.
  static void FinishSlideOut(void* context, void* page);

  // Lays out and repaints after the stack changed at once.
  void StackChanged();

  // The pages pushed with the slide.
  std::set<const views::View*> slid_in_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_NAVIGATION_VIEW_H_
