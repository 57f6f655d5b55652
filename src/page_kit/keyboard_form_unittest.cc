// A keyboard form page laid out again while its field has the keyboard up:
// the form stays fitted over the places the new layout gives, and goes back
// to them when the field lets the focus go, whether the layout moves the
// form or leaves it where it is.
#include "page_kit/keyboard_form.h"

#include <functional>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "gtest/gtest.h"
#include "layout/config_parser.h"
#include "layout/draggable_view.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/shell/sip.h"
#include "platform/user/input.h"
#include "views/controls/textfield/textfield.h"
#include "views/widget/test_widget.h"

namespace page_kit {
namespace {

// A banner above a scrolling form whose field and button lie under the
// keyboard on either screen, with more of the form below them; the banner
// shows only when asked.
const char16_t kLayout[] =
    u"<root layout=\"vertical\">"
    u"<label id=\"banner\" visible=\"false\" layout_width=\"fill_parent\" layout_height=\"30\">"
    u"<text>banner</text></label>"
    u"<draggableviewex id=\"form\" layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
    u"<view layout_width=\"fill_parent\" layout_height=\"600\"/>"
    u"<textfield id=\"field\" layout_width=\"fill_parent\" layout_height=\"40\"/>"
    u"<button id=\"ok\" layout_width=\"fill_parent\" layout_height=\"40\"><text>ok</text>"
    u"</button><view layout_width=\"fill_parent\" layout_height=\"600\"/></draggableviewex>"
    u"</root>";

class BannerPage : public KeyboardFormPage {
 public:
  BannerPage() {
    layout::ConfigParser parser(this);
    parsed = parser.Parse(kLayout);
    if (!parsed) return;
    banner = parser.GetViewById("banner");
    form = static_cast<layout::DraggableView*>(parser.GetViewById("form"));
    field = static_cast<views::Textfield*>(parser.GetViewById("field"));
    ok = parser.GetViewById("ok");
    keyboard_form()->Add(field, ok);
  }

  bool parsed = false;
  views::View* banner = nullptr;
  layout::DraggableView* form = nullptr;
  views::Textfield* field = nullptr;
  views::View* ok = nullptr;
};

int Bottom(views::View* view) {
  gfx::Point origin;
  views::View::ConvertPointToScreen(view, &origin);
  return origin.y() + view->height();
}

class KeyboardFormPageTest : public testing::Test {
 protected:
  KeyboardFormPageTest() {
    EnsureResourceBundleForTesting();
    platform::shell::ResetForTesting();
  }
  ~KeyboardFormPageTest() override { platform::shell::ResetForTesting(); }

  // A fresh page fills the window.
  BannerPage* ShowPage() {
    auto* page = new BannerPage;
    widget_.SetContentsView(page);
    page->SetBounds(0, 0, platform::ScreenWidth(), platform::ScreenHeight());
    page->Layout();
    SetActiveWindow(widget_.GetNativeView());
    Run();
    return page;
  }
  void Run() {
    platform::RunUntilIdle();
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }
  static int KeyboardTop() {
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    return SipGetInfo(&sip) && (sip.fdwFlags & SIPF_ON) ? sip.rcSipRect.top : -1;
  }

  base::MessageLoopForUI loop_;
  views::TestWidget widget_{gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight())};
};

TEST_F(KeyboardFormPageTest, ALayoutWhileTheFieldIsTypedIntoKeepsTheFormFitted) {
  const struct Case {
    const char* name;
    // What happens to the page while the field has the focus.
    std::function<void(BannerPage*)> change;
    // Whether the form now rests below the banner.
    bool below_banner;
  } kCases[] = {
      {"the banner shows above the form",
       [](BannerPage* page) {
         page->banner->SetVisible(true);
         page->Layout();
       },
       true},
      {"the layout leaves the form where it is",
       [](BannerPage* page) {
         page->SetLayoutManager(nullptr);
         page->Layout();
       },
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BannerPage* page = ShowPage();
    ASSERT_TRUE(page->parsed);
    const gfx::Rect rest = page->form->GetBounds();
    const int rest_field_top = page->field->y();
    page->field->Focus();
    Run();
    const int keyboard = KeyboardTop();
    ASSERT_GT(keyboard, 0);
    ASSERT_GT(rest.y() + rest_field_top, keyboard);
    EXPECT_EQ(keyboard, Bottom(page->form));

    c.change(page);
    const int top = c.below_banner ? page->banner->height() : 0;
    EXPECT_TRUE(page->field->HasFocus());
    EXPECT_EQ(top, page->form->y());
    EXPECT_EQ(keyboard, Bottom(page->form));
    EXPECT_GE(page->field->y(), 0);
    EXPECT_LE(Bottom(page->ok), keyboard);

    SetFocus(widget_.GetNativeView());
    Run();
    EXPECT_EQ(gfx::Rect(rest.x(), top, rest.width(), platform::ScreenHeight() - top),
              page->form->GetBounds());
    EXPECT_EQ(0, page->form->scroll_offset());
  }
}

}  // namespace
}  // namespace page_kit
