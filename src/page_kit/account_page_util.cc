/*
 * Builds the country button's text from the name and code the Profile stores, styles account text
 * fields, gives parsed input boxes their background, clears a page's focus and pops a page off its
 * NavigationView parent.
 */
#include "page_kit/account_page_util.h"

#include "app/gfx/font.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/navigation_view.h"
#include "views/background.h"
#include "views/controls/textfield/textfield.h"
#include "views/focus/focus_manager.h"
#include "views/screen_metrics.h"

namespace page_kit {

namespace {

const SkColor kFieldTextColor = 0xFF9C9D9D;
const int kFieldFontSize = 15;

}  // namespace

// Both parts must be present, so a half-stored country never yields a label like "(+86)"; with
// name and code 86 the text is the name followed by "(+86)".
std::u16string CountryButtonText(const std::u16string& name, const std::u16string& code) {
  if (name.empty() || code.empty()) return u"中国(+86)";
  return name + u"(+" + code + u")";
}

std::u16string StoredCountryButtonText() {
  Profile* profile = Profile::GetInstance();
  return CountryButtonText(profile->GetCountryName(), profile->GetCountryNum());
}

void StyleAccountField(views::Textfield* field, views::TextfieldController* controller) {
  if (!field) return;
  // Only the size changes from the default face, and it goes through views::ScaleForScreen for the
  // current screen.
  field->SetFont(gfx::Font::CreateFont(gfx::Font().GetFontName(),
                                       views::ScaleForScreen(kFieldFontSize)));
  field->SetTextColor(kFieldTextColor);
  field->SetController(controller);
}

void SetInputBoxBackgrounds(const layout::ConfigParser& parser,
                            std::initializer_list<const char*> ids) {
  for (const char* id : ids) {
    // Ids the parser did not build are skipped, so the other views still get the background.
    if (views::View* view = parser.GetViewById(id))
      view->SetBackground(views::Background::CreateInputBoxBackground());
  }
}

void ClearPageFocus(views::View* page) {
  if (views::FocusManager* focus = page->GetFocusManager()) focus->ClearFocus();
}

void PopPage(views::View* page) {
  // Only a NavigationView parent can pop the page; any other parent, or none, gives a null cast
  // and nothing happens.
  if (auto* navigation = dynamic_cast<layout::NavigationView*>(page->GetParent()))
    navigation->PopView(page, true, true);
}

}  // namespace page_kit
