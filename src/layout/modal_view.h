// Modal pages: a view run as the top page of the main window's page stack
// for the length of a nested run of the UI message loop, and the way from
// any view of a window to that window's page stack. UI thread only.
#ifndef WUZO_LAYOUT_MODAL_VIEW_H_
#define WUZO_LAYOUT_MODAL_VIEW_H_

namespace views {
class View;
}

namespace layout {

class NavigationView;

// Pushes `view` on `navigation` without the slide, runs the UI loop nested
// until code inside quits it, and takes `view` off the stack again (pages
// it left above itself stay). Returns the code given to QuitWithResult, or
// -1 after Quit. Afterwards `view` is no longer a page and is not deleted:
// the caller owns it. A null `navigation` or `view` runs nothing and
// returns -1.
int RunViewModal(NavigationView* navigation, views::View* view);

// The page stack of the window that shows `view`: the one its contents view
// holds when that view is a NavigationHost. Null for a view outside any
// window or in a window without a page stack.
NavigationView* FindNavigationView(views::View* view);

}  // namespace layout

#endif  // WUZO_LAYOUT_MODAL_VIEW_H_
