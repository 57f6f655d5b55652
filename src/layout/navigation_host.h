// NavigationHost: what the contents view of a window with a page stack
// implements, so that views inside that window find the stack
// (FindNavigationView). The main window's contents view is the one host of
// the program; tests provide their own.
#ifndef WUZO_LAYOUT_NAVIGATION_HOST_H_
#define WUZO_LAYOUT_NAVIGATION_HOST_H_

namespace layout {

class NavigationView;

class NavigationHost {
 public:
  // The window's page stack; never null.
  virtual NavigationView* GetNavigationView() = 0;

 protected:
  virtual ~NavigationHost() = default;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_NAVIGATION_HOST_H_
