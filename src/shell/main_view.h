// The main window's first page: the program's tabs, of which only the
// message page is ever shown (the tab bar itself stays hidden).
#ifndef WUZO_SHELL_MAIN_VIEW_H_
#define WUZO_SHELL_MAIN_VIEW_H_

#include "views/view.h"

namespace shell {

class MainView : public views::View {
 public:
  MainView();
  ~MainView() override;

  // The visible page; the others are made but never shown.
  views::View* message_page() const { return message_page_; }

  // views::View:
  void Layout() override;

 private:
  views::View* message_page_;
};

}  // namespace shell

#endif  // WUZO_SHELL_MAIN_VIEW_H_
