// ClientView: the part of a top-level window's view tree that holds the
// screen's contents view, filling it. It decides whether the window may close
// and tells the delegate when it does.
#ifndef WUZO_VIEWS_WINDOW_CLIENT_VIEW_H_
#define WUZO_VIEWS_WINDOW_CLIENT_VIEW_H_

#include "views/view.h"

namespace views {

class DialogClientView;
class Window;

class ClientView : public View {
 public:
  // `contents_view` may be null; it becomes a child when this view joins a
  // tree.
  ClientView(Window* window, View* contents_view);
  ~ClientView() override;

  virtual DialogClientView* AsDialogClientView() { return nullptr; }
  virtual bool CanClose() const { return true; }
  // The delegate's WindowClosing.
  virtual void WindowClosing();
  // HTCLIENT inside this view's bounds (parent coordinates), else HTNOWHERE.
  virtual int NonClientHitTest(const gfx::Point& point);

  Window* window() const { return window_; }
  View* contents_view() const { return contents_view_; }

  // View:
  gfx::Size GetPreferredSize() override;
  void Layout() override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;

 private:
  Window* window_;
  View* contents_view_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_CLIENT_VIEW_H_
