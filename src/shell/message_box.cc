#include "shell/message_box.h"

#include "base/logging.h"
#include "platform/user/dialog.h"
#include "shell/message_box_view.h"
#include "shell/message_box_window.h"
#include "shell/owner_snapshot_view.h"
#include "views/fill_layout.h"
#include "views/widget/widget.h"
#include "views/window/window_delegate.h"

namespace shell {

namespace {

// The policy of a dialog window: no title, nothing on closing, and as
// contents the owner's snapshot with the dialog's view on top of it.
class MessageBoxDelegate : public views::WindowDelegate {
 public:
  MessageBoxDelegate(views::View* contents, HWND owner) : contents_(contents), owner_(owner) {}
  ~MessageBoxDelegate() override {
    // Contents never handed to a window are deleted unless the caller keeps
    // them.
    if (contents_ && contents_->IsParentOwned())
      delete contents_;
  }

  void DeleteDelegate() override { delete this; }

  views::View* GetContentsView() override {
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
};

INT_PTR RunDialogFor(HWND owner, views::View* contents) {
  auto* window = new MessageBoxWindow(new MessageBoxDelegate(contents, owner));
  window->Init(owner, gfx::Rect());
  return MessageBoxWindow::Run(window);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   UINT type) {
  DCHECK(type == MB_OK || type == MB_OKCANCEL);
  return static_cast<int>(RunDialogFor(owner, new MessageBoxView(text, caption, type)));
}

INT_PTR RunModalDialog(HWND owner, views::View* view) {
  view->SetParentOwned(false);
  return RunDialogFor(owner, view);
}

void EndModalDialog(views::View* view, INT_PTR result) {
  views::Widget* widget = view->GetWidget();
  if (widget && widget->GetNativeView())
    EndDialog(widget->GetNativeView(), result);
}

}  // namespace shell
