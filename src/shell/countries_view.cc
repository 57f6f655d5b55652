/*
 * Builds the country picker from a layout string, then fills it from the two JSON tables in order.
 * It keeps every country and, separately, the rows that pass the current filter; the list asks for
 * rows only from the filtered set. Each idle pass of the UI loop compares the search field's text
 * with the text last seen, and only a change refilters the rows and reloads the list. A row click
 * goes back to the view through Choose, which pops the page before telling the listener.
 */
#include "shell/countries_view.h"

#include <memory>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "base/json/json_reader.h"
#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "layout/config_parser.h"
#include "layout/m_list_view.h"
#include "page_kit/account_page_util.h"
#include "shell/country_selection_listener.h"
#include "shell/country_table.h"
#include "utils/name_match.h"
#include "views/background.h"
#include "views/controls/textfield/textfield.h"
#include "views/screen_metrics.h"

namespace shell {

namespace {

// The constructor looks up the ids "back", "textfield_background", "input" and "list" from this
// layout.
const char16_t kLayout[] =
    u"<root layout=\"vertical\"  background=\"#F2F3F4\"><view layout_width=\"fill_parent\""
    u" background=\"@topbar_bg\" layout_height=\"30\" layout=\"relative\"><label"
    u" font_color=\"#032869\" font_size=\"20\" alignment=\"center\" center_vertical=\"true\""
    u" center_horizontal=\"true\"><text>选择国家/地区</text></label><button id=\"back\""
    u" align_parent_left=\"true\" center_vertical=\"true\" pad_left=\"6\"><icon>topbar_ic_back</icon>"
    u"<normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button></view><view"
    u" layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\""
    u" background=\"@searchbox_bg\"><view id=\"textfield_background\" layout=\"relative\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" pad_left=\"16\" pad_right=\"40\""
    u" pad_top=\"3\" pad_bottom=\"3\"><imageview layout_height=\"fill_parent\" pad_left=\"5\">"
    u"<image>searchbox_ic</image></imageview><textfield id=\"input\" tip=\"搜索国家\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" pad_left=\"20\" pad_right=\"5\" />"
    u"</view></view><mlistview id=\"list\"  layout_height=\"fill_parent\""
    u" layout_width=\"fill_parent\" background=\"#F2F3F4\"/></root>";

// Opaque black, used both for the row's separator line and for its text.
const SkColor kRowColor = 0xFF000000;
const int kRowHeight = 40;
const int kRowInset = 12;

// Only the bytes 'A' to 'Z' change. Bytes of UTF-8 multi-byte characters lie outside that range,
// so Chinese text passes through unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void CountryItemView::SetCountry(const std::u16string& name, const std::u16string& code) {
  name_ = name;
  code_ = code;
  SchedulePaint();
}

gfx::Size CountryItemView::GetPreferredSize() {
  return gfx::Size(0, views::ScaleForScreen(kRowHeight));
}

int CountryItemView::GetHeightForWidth(int /*width*/) {
  return views::ScaleForScreen(kRowHeight);
}

void CountryItemView::Paint(gfx::Canvas* canvas) {
  // The separator is drawn on the bottom pixel row. Both strings share one inset box: at an
  // unscaled width of 240, that box is 216 wide, starting at x 12. The name is drawn left-aligned
  // in it and "+code" right-aligned.
  canvas->DrawLineInt(kRowColor, 0, height() - 1, width(), height() - 1);
  const gfx::Font font;
  const int inset = views::ScaleForScreen(kRowInset);
  const int box = width() - 2 * inset;
  canvas->DrawStringWithFlags(name_, font, kRowColor, inset, 0, box, height(),
                              gfx::Canvas::TEXT_ALIGN_LEFT | gfx::Canvas::TEXT_VALIGN_MIDDLE);
  canvas->DrawStringWithFlags(u"+" + code_, font, kRowColor, inset, 0, box, height(),
                              gfx::Canvas::TEXT_ALIGN_RIGHT | gfx::Canvas::TEXT_VALIGN_MIDDLE);
}

void CountryItemView::OnClick(const views::MouseEvent& /*event*/) {
  picker_->Choose(name_, code_);
}

CountriesView::CountriesView(CountrySelectionListener* listener) : listener_(listener) {
  layout::ConfigParser parser(this);
  // On a parse failure the constructor returns early. `input_`, `list_` and `loop_` then stay
  // null, so no idle filtering ever runs.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  // The first table is loaded before the second, which sets the display order.
  LoadTable(kCountryTableFirst);
  LoadTable(kCountryTableSecond);
  if (views::View* background = parser.GetViewById("textfield_background"))
    background->SetBackground(views::Background::CreateSearchBoxBackground());
  input_ = static_cast<views::Textfield*>(parser.GetViewById("input"));
  list_ = static_cast<layout::MListView*>(parser.GetViewById("list"));
  filtered_ = countries_;
  list_->set_provider(this);
  list_->Reload();
  // Idle filtering is registered only when the thread has a current idle loop. The destructor
  // removes the handler under the same condition.
  loop_ = layout::IdleMessageLoop::current();
  if (loop_) loop_->AddIdleHandler(this);
}

CountriesView::~CountriesView() {
  if (loop_) loop_->RemoveIdleHandler(this);
}

void CountriesView::LoadTable(const char16_t* json) {
  std::unique_ptr<Value> value(JSONReader::Read(WideToUTF8(json), false));
  // Invalid JSON, or JSON that is not an array, adds no rows.
  if (!value || !value->IsType(Value::TYPE_LIST)) return;
  const auto* rows = static_cast<const ListValue*>(value.get());
  for (size_t i = 0; i < rows->GetSize(); ++i) {
    DictionaryValue* row = nullptr;
    // Entries that are not objects are skipped. A missing "en", "cn" or "ic" member leaves that
    // string empty, and "iso" is never read.
    if (!rows->GetDictionary(i, &row)) continue;
    Country country;
    row->GetWideString(u"en", &country.english);
    row->GetWideString(u"cn", &country.name);
    row->GetWideString(u"ic", &country.code);
    countries_.push_back(country);
  }
}

void CountriesView::Filter(const std::u16string& text, bool code_matching) {
  if (text.empty()) {
    filtered_ = countries_;
    return;
  }
  filtered_.clear();
  const std::string pattern = WideToUTF8(text);
  const std::string lower = LowerAscii(pattern);
  for (const Country& country : countries_) {
    // A row is kept if any one test matches. The typed UTF-8 text goes to the pinyin match and the
    // code match; its lowered form is compared with the lowered English name. With code matching
    // on, typing "86" keeps every row whose code contains "86".
    if (utils::MatchContactName(true, false, country.name, pattern, nullptr) > 0 ||
        LowerAscii(WideToUTF8(country.english)).find(lower) != std::string::npos ||
        (code_matching && utils::MatchSubstring(WideToUTF8(country.code), pattern, nullptr) >= 1))
      filtered_.push_back(country);
  }
}

void CountriesView::Choose(const std::u16string& name, const std::u16string& code) {
  // Popping may delete the page at once: take what the listener needs first.
  const std::u16string chosen_name = name;
  const std::u16string chosen_code = code;
  CountrySelectionListener* listener = listener_;
  page_kit::PopPage(this);
  // With no listener, choosing a row only leaves the page.
  if (listener) listener->OnCountrySelected(chosen_name, chosen_code);
}

void CountriesView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (sender->GetStringId() == u"back") page_kit::PopPage(this);
}

int CountriesView::GetCount() {
  return static_cast<int>(filtered_.size());
}

views::View* CountriesView::GetItemView(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  // Rows are reused from the pool when it has one, and a new row is made only when it is empty.
  // Rows come back to the pool through ReleaseItemView.
  auto* row = static_cast<CountryItemView*>(pool_.Take());
  if (!row) row = new CountryItemView(this);
  row->SetCountry(filtered_[index].name, filtered_[index].code);
  return row;
}

void CountriesView::ReleaseItemView(views::View* view) {
  pool_.Recycle(view);
}

bool CountriesView::OnIdle() {
  // An unchanged text, including the first pass with an empty field, does no work.
  if (!input_ || input_->text() == last_text_) return false;
  last_text_ = input_->text();
  Filter(last_text_, true);
  // The scroll is reset so that the new result is shown from its first row.
  list_->ResetScroll();
  list_->Reload();
  SchedulePaint();
  return false;
}

}  // namespace shell
