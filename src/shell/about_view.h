// AboutView: the page that shows the program's logo, name, version and web
// address with a slogan and a rights line; tapping the logo opens the web
// address in the browser (shell/browser.h). UI thread only.
#ifndef WUZO_SHELL_ABOUT_VIEW_H_
#define WUZO_SHELL_ABOUT_VIEW_H_

#include <string>

#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Label;
}

namespace shell {

class AboutView : public views::View, public views::ButtonListener {
 public:
  AboutView();
  ~AboutView() override;

  AboutView(const AboutView&) = delete;
  AboutView& operator=(const AboutView&) = delete;

  std::u16string version_text() const;

  // views::ButtonListener: "back" leaves, "homepage" opens the browser.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  views::Label* version_ = nullptr;
};

}  // namespace shell

#endif  // WUZO_SHELL_ABOUT_VIEW_H_
