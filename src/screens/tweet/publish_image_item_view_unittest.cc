#include "screens/tweet/publish_image_item_view.h"

#include "app/resource_bundle_test_util.h"
#include "gtest/gtest.h"
#include "views/controls/button/text_button.h"
#include "views/controls/image_view.h"
#include "views/controls/label.h"

namespace wuzo {
namespace {

// After its picture was deleted, the slot is empty again whatever it showed.
TEST(PublishImageItemViewTest, ResetEmptiesTheSlot) {
  EnsureResourceBundleForTesting();
  PublishImageItemView item(nullptr);
  item.SetBounds(0, 0, 200, 80);
  item.image()->SetVisible(true);
  item.photo_button()->SetEnabled(false);
  item.album_button()->SetEnabled(false);
  item.text()->SetText(u"西湖 2026");

  item.Reset();
  EXPECT_FALSE(item.image()->IsVisible());
  EXPECT_TRUE(item.photo_button()->IsEnabled());
  EXPECT_TRUE(item.album_button()->IsEnabled());
  EXPECT_EQ(u"", item.text()->GetText());
}

}  // namespace
}  // namespace wuzo
