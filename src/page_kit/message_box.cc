#include "page_kit/message_box.h"

#include "base/logging.h"
#include "layout/navigation_host.h"
#include "layout/navigation_view.h"
#include "platform/user/dialog.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "page_kit/owner_snapshot_view.h"
#include "views/fill_layout.h"
#include "views/widget/widget.h"
#include "views/window/window_delegate.h"

namespace page_kit {

namespace {

// The contents of a modal dialog: the owner's snapshot with a page stack
// whose one page is the dialog's view, so that the dialog can run its
// requests behind the loading overlay (which covers the stack's top page)
// as the pages of the main window do.
class DialogPageStack : public OwnerSnapshotView, public layout::NavigationHost {
 public:
  DialogPageStack(HWND owner, views::View* dialog)
      : OwnerSnapshotView(owner), navigation_(new layout::NavigationView) {
    SetLayoutManager(new views::FillLayout);
    AddChildView(navigation_);
    navigation_->PushView(dialog, false);
  }

  // layout::NavigationHost:
  layout::NavigationView* GetNavigationView() override { return navigation_; }

 private:
  layout::NavigationView* navigation_;
};

// The policy of a dialog window: no title, nothing on closing, and as
// contents the owner's snapshot with the dialog's view on top of it (on a
// page stack of its own with `page_stack`).
class MessageBoxDelegate : public views::WindowDelegate {
 public:
  MessageBoxDelegate(views::View* contents, HWND owner, bool page_stack = false)
      : contents_(contents), owner_(owner), page_stack_(page_stack) {}
  ~MessageBoxDelegate() override {
    // Contents never handed to a window are deleted unless the caller keeps
    // them.
    if (contents_ && contents_->IsParentOwned())
      delete contents_;
  }

  void DeleteDelegate() override { delete this; }

  views::View* GetContentsView() override {
    if (page_stack_ && contents_) {
      auto* stack = new DialogPageStack(owner_, contents_);
      contents_ = nullptr;
      return stack;
    }
    auto* snapshot = new OwnerSnapshotView(owner_);
    snapshot->SetLayoutManager(new views::FillLayout);
    if (contents_)
      snapshot->AddChildView(contents_);
    contents_ = nullptr;
    return snapshot;
  }

 private:
  views::View* contents_;
  HWND owner_;
  const bool page_stack_;
};

INT_PTR RunDialogFor(HWND owner, views::View* contents, bool page_stack) {
  auto* window = new MessageBoxWindow(new MessageBoxDelegate(contents, owner, page_stack));
  window->Init(owner, gfx::Rect());
  return MessageBoxWindow::Run(window);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   UINT type) {
  DCHECK(type == MB_OK || type == MB_OKCANCEL);
  return static_cast<int>(
      RunDialogFor(owner, new MessageBoxView(text, caption, type), false));
}

INT_PTR RunModalDialog(HWND owner, views::View* view) {
  view->SetParentOwned(false);
  return RunDialogFor(owner, view, true);
}

void EndModalDialog(views::View* view, INT_PTR result) {
  views::Widget* widget = view->GetWidget();
  if (widget && widget->GetNativeView())
    EndDialog(widget->GetNativeView(), result);
}

}  // namespace page_kit
