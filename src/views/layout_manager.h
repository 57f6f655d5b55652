// LayoutManager: sizes and places the children of the view it is installed
// on (its host), and answers the host's preferred size. The host owns it.
#ifndef WUZO_VIEWS_LAYOUT_MANAGER_H_
#define WUZO_VIEWS_LAYOUT_MANAGER_H_

#include "base/gfx/size.h"

namespace views {

class View;

class LayoutManager {
 public:
  virtual ~LayoutManager() = default;

  virtual void Installed(View* /*host*/) {}
  virtual void Uninstalled(View* /*host*/) {}
  virtual void Layout(View* host) = 0;
  virtual gfx::Size GetPreferredSize(View* host) = 0;
  // The height of GetPreferredSize, whatever the width.
  virtual int GetPreferredHeightForWidth(View* host, int width);
  virtual void ViewAdded(View* /*host*/, View* /*view*/) {}
  // `view` may already be deleted; it only identifies the child.
  virtual void ViewRemoved(View* /*host*/, View* /*view*/) {}
};

}  // namespace views

#endif  // WUZO_VIEWS_LAYOUT_MANAGER_H_
