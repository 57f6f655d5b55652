/*
 * Owns the window through a unique_ptr that the destructor releases undeleted; set_window skips
 * the window already held, since reset would delete it.
 */
#include "views/window/window_delegate.h"

#include "views/window/client_view.h"
#include "views/window/window.h"

namespace views {

WindowDelegate::WindowDelegate() = default;

WindowDelegate::~WindowDelegate() { window_.release(); }

ClientView* WindowDelegate::CreateClientView(Window* window) {
  return new ClientView(window, GetContentsView());
}

void WindowDelegate::set_window(Window* window) {
  if (window_.get() == window) return;
  window_.reset(window);
}

}  // namespace views
