// What the account pages (login, registration, upgrade, country) share: the
// country button's text, the look of their text fields, leaving the page
// stack, and a mark that tells a handler whether its page outlived a nested
// run. UI thread only.
#ifndef WUZO_PAGE_KIT_ACCOUNT_PAGE_UTIL_H_
#define WUZO_PAGE_KIT_ACCOUNT_PAGE_UTIL_H_

#include <initializer_list>
#include <memory>
#include <string>

namespace layout {
class ConfigParser;
}

namespace views {
class Textfield;
class TextfieldController;
class View;
}

namespace page_kit {

// "<name>(+<code>)"; "中国(+86)" when either is empty.
std::u16string CountryButtonText(const std::u16string& name, const std::u16string& code);
// The button text for the stored country.
std::u16string StoredCountryButtonText();

// The account pages' field look: the default face at 15 scaled pixels, grey
// text, and `controller` (may be null) told of changes.
void StyleAccountField(views::Textfield* field, views::TextfieldController* controller);
// The toolkit's input-box background on each view of `ids` the parser built.
void SetInputBoxBackgrounds(const layout::ConfigParser& parser,
                            std::initializer_list<const char*> ids);

// Moves the focus off whatever view of `page`'s window holds it.
void ClearPageFocus(views::View* page);
// Takes `page` off its page stack (the way it came) and deletes it; nothing
// happens when it is not on one. The caller must not touch the page after.
void PopPage(views::View* page);

// A page's life mark: a handler that runs a nested loop (a request, a modal
// page, a message box) keeps a token and looks at it before touching its
// page again, since the page may have been deleted meanwhile.
class PageLife {
 public:
  PageLife() : alive_(std::make_shared<bool>(true)) {}
  ~PageLife() { *alive_ = false; }
  PageLife(const PageLife&) = delete;
  PageLife& operator=(const PageLife&) = delete;

  std::shared_ptr<const bool> token() const { return alive_; }

 private:
  const std::shared_ptr<bool> alive_;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_ACCOUNT_PAGE_UTIL_H_
