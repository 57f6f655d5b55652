#include "shell/main_view.h"

namespace shell {

// The message and contacts pages come with the pages' own work; until then
// the message page is an empty page over the window's background.
MainView::MainView() : message_page_(new views::View) {
  AddChildView(message_page_);
}

MainView::~MainView() = default;

void MainView::Layout() {
  message_page_->SetBounds(0, 0, width(), height());
}

}  // namespace shell
