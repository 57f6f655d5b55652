/*
 * Builds the about page from layout markup assembled in code, with the branding strings escaped
 * and spliced into it, then finds the version label in the parsed tree and sets its text from the
 * profile. The top bar's back button pops the page, and the logo button opens the homepage address
 * in the browser. ButtonPressed tells the two apart by their string ids, so the ids in the markup
 * and in the handler must match.
 */
#include "shell/about_view.h"

#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "page_kit/account_page_util.h"
#include "shell/branding.h"
#include "shell/browser.h"
#include "views/controls/label.h"

namespace shell {

namespace {

// Escapes a branding value for a layout's text element.
std::u16string XmlText(const char* utf8) {
  // The text is converted to UTF-16 first and escaped character by character, so multi-byte UTF-8
  // text passes through unchanged. Only &, < and > are replaced, which is what text inside an
  // element needs: for example, "R&D <x>" becomes "R&amp;D &lt;x&gt;".
  std::u16string escaped;
  for (char16_t c : UTF8ToWide(utf8)) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Each branding value goes through XmlText before it is concatenated, so a value that holds markup
// characters cannot break the parse that the constructor depends on.
std::u16string AboutLayout() {
  return u"<root layout=\"vertical\" background=\"#F2F3F4\">"
         u"<view background=\"@topbar_bg\" layout=\"relative\" layout_width=\"fill_parent\""
         u" layout_height=\"30\"><label font_color=\"#032869\" font_size=\"20\""
         u" alignment=\"center\" layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
         u"<text>关于WUZO</text></label><button id=\"back\" align_parent_left=\"true\""
         u" center_vertical=\"true\" pad_left=\"6\"><icon>topbar_ic_back</icon>"
         u"<normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button></view>"
         // Below the top bar the page scrolls: a small screen has no room for
         // the last lines.
         u"<draggableviewex layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
         u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"140\""
         u" pad_top=\"60\"><view layout=\"relative\" layout_width=\"214\" layout_height=\"76\""
         u" center_horizontal=\"true\"><button id=\"homepage\" align_parent_left=\"true\""
         u" center_vertical=\"true\"><icon>logo</icon></button>"
         u"<view layout=\"vertical\" layout_width=\"134\" layout_height=\"60\""
         u" align_parent_right=\"true\" center_vertical=\"true\"><label font_size=\"18\""
         u" font_weight=\"bold\" alignment=\"left\" layout_width=\"fill_parent\""
         u" layout_height=\"20\"><text>" +
         XmlText(shell_config::kProductName) +
         u"</text></label><label id=\"version\" font_size=\"15\" font_color=\"#7f7f7f\""
         u" alignment=\"left\" layout_width=\"fill_parent\" layout_height=\"20\">"
         u"<text>1.0.1</text></label><label font_size=\"14\" font_color=\"#2bb8e6\""
         u" alignment=\"left\" layout_width=\"fill_parent\" layout_height=\"20\"><text>" +
         XmlText(shell_config::kHomepageUrl) +
         u"</text></label></view></view></view>"
         u"<label alignment=\"center\" layout_width=\"fill_parent\" layout_height=\"40\"><text>" +
         XmlText(shell_config::kSlogan) +
         u"</text></label><label alignment=\"center\" layout_width=\"fill_parent\""
         u" layout_height=\"40\"><text>" +
         XmlText(shell_config::kRightsNotice) + u"</text></label></draggableviewex></root>";
}

}  // namespace

AboutView::AboutView() {
  layout::ConfigParser parser(this);
  // On a parse failure version_ stays null and the page is empty; version_text then returns an
  // empty string.
  if (!parser.Parse(AboutLayout())) {
    LOG(ERROR) << "parse fail";
    return;
  }
  // The cast assumes that the element with id "version" is a label, as it is in AboutLayout.
  version_ = static_cast<views::Label*>(parser.GetViewById("version"));
  version_->SetText(Profile::GetProductVersion());
}

AboutView::~AboutView() = default;

std::u16string AboutView::version_text() const {
  return version_ ? version_->GetText() : std::u16string();
}

void AboutView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  // Any other id is ignored.
  if (id == u"back") {
    page_kit::PopPage(this);
  } else if (id == u"homepage") {
    StartBrowser(UTF8ToWide(shell_config::kHomepageUrl));
  }
}

}  // namespace shell
