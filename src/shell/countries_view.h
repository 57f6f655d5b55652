// CountriesView: the page on which the user picks the country of a mobile
// number. It lists the built-in country table (country_table.h) by Chinese
// name and calling code, filters it as the user types (by the pinyin of the
// name, by the English name, or by a part of the code), and tells its
// listener the row chosen after leaving the page stack.
//
// The page filters on the UI loop's idle passes, so it needs the UI
// thread's IdleMessageLoop. UI thread only.
#ifndef WUZO_SHELL_COUNTRIES_VIEW_H_
#define WUZO_SHELL_COUNTRIES_VIEW_H_

#include <string>
#include <vector>

#include "layout/drag_tracking_view.h"
#include "layout/idle_message_loop.h"
#include "layout/item_view_pool.h"
#include "layout/m_list_item_provider.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Textfield;
}

namespace layout {
class MListView;
}

namespace shell {

class CountrySelectionListener;
class CountriesView;

// One row of the picker: the name on the left, "+code" on the right.
class CountryItemView : public layout::DragTrackingView {
 public:
  explicit CountryItemView(CountriesView* picker) : picker_(picker) {}

  void SetCountry(const std::u16string& name, const std::u16string& code);
  const std::u16string& name() const { return name_; }
  const std::u16string& code() const { return code_; }

  // views::View:
  gfx::Size GetPreferredSize() override;
  int GetHeightForWidth(int width) override;
  void Paint(gfx::Canvas* canvas) override;
  // layout::DragTrackingView: the choice.
  void OnClick(const views::MouseEvent& event) override;

 private:
  CountriesView* const picker_;
  std::u16string name_;
  std::u16string code_;
};

class CountriesView : public views::View,
                      public views::ButtonListener,
                      public layout::MListItemProvider,
                      public layout::IdleHandler {
 public:
  struct Country {
    std::u16string english;
    std::u16string name;  // Chinese
    std::u16string code;
  };

  // `listener` (not owned) must outlive the page or the choice.
  explicit CountriesView(CountrySelectionListener* listener);
  ~CountriesView() override;

  CountriesView(const CountriesView&) = delete;
  CountriesView& operator=(const CountriesView&) = delete;

  // The rows shown now, in table order.
  const std::vector<Country>& filtered() const { return filtered_; }
  // Every row of the table, in table order.
  const std::vector<Country>& countries() const { return countries_; }

  // Keeps the rows whose name matches `text` as a contact name (pinyin),
  // whose English name contains it (ignoring case) or, with
  // `code_matching`, whose code contains it; all rows for an empty text.
  void Filter(const std::u16string& text, bool code_matching);

  // Leaves the page stack, then tells the listener.
  void Choose(const std::u16string& name, const std::u16string& code);

  // views::ButtonListener: "back".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // layout::MListItemProvider:
  int GetCount() override;
  views::View* GetItemView(int index) override;
  void ReleaseItemView(views::View* view) override;
  // layout::IdleHandler: filters when the search text changed.
  bool OnIdle() override;

 private:
  void LoadTable(const char16_t* json);

  CountrySelectionListener* listener_;
  layout::ItemViewPool pool_;
  std::u16string last_text_;
  std::vector<Country> countries_;
  std::vector<Country> filtered_;
  views::Textfield* input_ = nullptr;
  layout::MListView* list_ = nullptr;
  layout::IdleMessageLoop* loop_ = nullptr;
};

}  // namespace shell

#endif  // WUZO_SHELL_COUNTRIES_VIEW_H_
