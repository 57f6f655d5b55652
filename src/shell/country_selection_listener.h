// CountrySelectionListener: told which country the user picked on the
// country picker (countries_view.h). Implemented by the pages with a
// country button.
#ifndef WUZO_SHELL_COUNTRY_SELECTION_LISTENER_H_
#define WUZO_SHELL_COUNTRY_SELECTION_LISTENER_H_

#include <string>

namespace shell {

class CountrySelectionListener {
 public:
  // `name` is the country's Chinese name, `code` its calling code without
  // "+". Called after the picker has left the page stack.
  virtual void OnCountrySelected(const std::u16string& name, const std::u16string& code) = 0;

 protected:
  virtual ~CountrySelectionListener() = default;
};

}  // namespace shell

#endif  // WUZO_SHELL_COUNTRY_SELECTION_LISTENER_H_
