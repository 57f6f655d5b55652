#include "layout/modal_view.h"

#include "base/logging.h"
#include "base/message_loop.h"
#include "layout/navigation_host.h"
#include "layout/navigation_view.h"
#include "layout/view_animation_group.h"
#include "layout/view_animator.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"
#include "views/window/client_view.h"
#include "views/window/window.h"

namespace layout {

int RunViewModal(NavigationView* navigation, views::View* view) {
  if (!navigation || !view) {
    LOG(ERROR) << "modal run without a page stack or a view";
    return -1;
  }
  // The caller keeps the view: a stack torn down during the run must not
  // delete it.
  const bool parent_owned = view->IsParentOwned();
  view->SetParentOwned(false);
  navigation->PushView(view, false);

  int result = base::MessageLoopForUI::current()->Run();

  // A slide still moving the view would step it after the caller deleted it.
  ViewAnimationGroup* group = ViewAnimator::Get()->group();
  if (group && group->Animates(view)) StopViewAnimation();
  // Wherever the view now lies in its stack (a page it pushed may sit on top),
  // it leaves it, so that the caller's delete leaves nothing dangling.
  if (auto* stack = dynamic_cast<NavigationView*>(view->GetParent())) {
    stack->DetachView(view);
  } else if (views::View* parent = view->GetParent()) {
    parent->RemoveChildView(view);
  }
  view->SetParentOwned(parent_owned);
  return result;
}

NavigationView* FindNavigationView(views::View* view) {
  views::RootView* root = view ? view->GetRootView() : nullptr;
  if (!root) return nullptr;
  views::View* contents = nullptr;
  views::Widget* widget = root->GetWidget();
  views::Window* window = widget ? widget->GetWindow() : nullptr;
  if (window && window->GetClientView()) {
    contents = window->GetClientView()->contents_view();
  } else {
    contents = root->GetChildViewAt(0);
  }
  auto* host = dynamic_cast<NavigationHost*>(contents);
  return host ? host->GetNavigationView() : nullptr;
}

}  // namespace layout
