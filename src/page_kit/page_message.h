// The message boxes of the pages: a text with an OK button over the
// page's window, no caption. The call returns when the user has closed the
// box. UI thread only.
#ifndef WUZO_PAGE_KIT_PAGE_MESSAGE_H_
#define WUZO_PAGE_KIT_PAGE_MESSAGE_H_

#include <functional>
#include <string>

namespace views {
class View;
}

namespace page_kit {

void ShowPageMessage(views::View* page, const std::u16string& text);

// Told the text of every page message just before its box opens; null
// stops it. For tests that follow a flow's messages (and answer them).
void SetPageMessageObserver(std::function<void(const std::u16string&)> observer);

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_PAGE_MESSAGE_H_
