/*
 * Passes each page message's text to an optional observer, then opens an uncaptioned OK box owned
 * by the page's native window, or by no window when the page has no widget.
 */
#include "page_kit/page_message.h"

#include "page_kit/message_box.h"
#include "views/view.h"
#include "views/widget/widget.h"

namespace page_kit {

namespace {

std::function<void(const std::u16string&)>& Observer() {
  // A single observer for the whole process, empty until set.
  static std::function<void(const std::u16string&)> observer;
  return observer;
}

}  // namespace

void ShowPageMessage(views::View* page, const std::u16string& text) {
  if (Observer()) Observer()(text);
  views::Widget* widget = page ? page->GetWidget() : nullptr;
  ShowMessageBox(widget ? widget->GetNativeView() : nullptr, text, std::u16string(), MB_OK);
}

void SetPageMessageObserver(std::function<void(const std::u16string&)> observer) {
  Observer() = std::move(observer);
}

}  // namespace page_kit
