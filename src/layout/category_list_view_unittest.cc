/*
 * Tests both category lists with a fake source that makes numbered rows and a delegate that
 * records each callback as a string. The CategoryListView fixture loads Friends, Family and Work
 * (3, 4 and 2 rows), paints through a clip, then taps and checks the open category and the
 * recorded events. The FixCategoryListView test fills its categories directly, clicks without
 * painting, and after one paint walks the highlight with the arrow keys.
 */
#include "layout/category_list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "base/utf_string_conversions.h"
#include "layout/pen_fixture.h"
#include "platform/kernel/debug_output.h"

namespace layout {
namespace {

class Source : public CategoryListSource {
 public:
  explicit Source(std::vector<CategoryInfo> infos) : infos_(std::move(infos)) {}
  void GetCategories(std::vector<CategoryInfo>* categories) override { *categories = infos_; }
  void GetItems(int32_t category_id, int from, int to, std::vector<CategoryItem>* items) override {
    for (int i = from; i < to; ++i) {
      CategoryItem item;
      item.text = u"item";
      // Values encode category and row: Family (id 2), row 1 gives 201, the value the last tap
      // step expects.
      item.value = category_id * 100 + i;
      items->push_back(item);
    }
  }

 private:
  std::vector<CategoryInfo> infos_;
};

class Delegate : public CategoryListDelegate {
 public:
  void OnItemClicked(int32_t category_id, int32_t value) override {
    events.push_back("item " + std::to_string(category_id) + "/" + std::to_string(value));
  }
  void OnCategoryExpanded(int32_t category_id) override {
    events.push_back("open " + std::to_string(category_id));
  }
  void OnItemIconMissing(int32_t /*category_id*/, int32_t /*value*/, CategoryItem* /*item*/) override {
    // Only counts the calls and leaves the icon empty, so painted rows keep having no icon.
    ++icons_asked;
  }
  std::vector<std::string> events;
  int icons_asked = 0;
};

class CategoryListViewTest : public PenFixture {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    PenFixture::SetUp();
    list_ = new CategoryListView(&delegate_);
    list_->SetSource(std::make_unique<Source>(std::vector<CategoryInfo>{
        {u"Friends", 1, 3}, {u"Family", 2, 4}, {u"Work", 3, 2}}));
    // Needed after SetSource for the categories to be read; it opens Friends, index 0.
    list_->ReloadCategories();
    list_->SetBounds(0, 0, 240, 320);
    contents_->AddChildView(list_);
  }
  // Paints the rows from `top` down, as a scrolling parent's clip would.
  void PaintFrom(int top) {
    gfx::Canvas canvas(240, 320, true);
    // Rows above `top` fall outside the clip; with top 50 the visible area starts 50 pixels into
    // Friends' rows.
    canvas.ClipRectInt(0, top, 240, 320 - top);
    list_->Paint(&canvas);
  }
  void Tap(int y) {
    Press(100, y);
    Release(100, y);
  }

  Delegate delegate_;
  CategoryListView* list_ = nullptr;
};

TEST_F(CategoryListViewTest, HeadersOpenOneCategoryAtATime) {
  const int header = 32, item = 44;  // unscaled on this screen
  EXPECT_EQ(0, list_->OpenCategory());
  // Three headers plus Friends' three open rows: 96 + 132 = 228.
  EXPECT_EQ(3 * header + 3 * item, list_->GetPreferredSize().height());
  struct Step {
    int tap_y;
    int open;
    std::vector<std::string> events;
  } steps[] = {
      // Friends (open, 3 rows), Family, Work: Work's header is at 32 + 132 + 32.
      {header + 3 * item + header + 5, 2, {"open 3"}},
      // Now Friends, Family, Work (open): tapping Work again closes it.
      {2 * header + 5, -1, {"open 3"}},
      {header + 5, 1, {"open 3", "open 2"}},
      // A row of Family: its value.
      {2 * header + item + 5, 1, {"open 3", "open 2", "item 2/201"}},
  };
  // Trace: 201 falls in Work's header (196 to 228) and opens it; with Work open its header spans
  // 64 to 96, so 69 closes it with no new event; 37 opens Family, whose rows then start at 64, so
  // 113 is its row 1.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tap_y);
    // Category keeps its header rect and the view its painted rows from the last paint, so each
    // tap is preceded by a paint.
    PaintFrom(0);
    Tap(s.tap_y);
    EXPECT_EQ(s.open, list_->OpenCategory());
    EXPECT_EQ(s.events, delegate_.events);
  }
  // Source never gives icons, so painting must have asked the delegate at least once.
  EXPECT_GT(delegate_.icons_asked, 0);
}

TEST_F(CategoryListViewTest, TheOpenHeaderStaysPinnedWhileItsRowsScroll) {
  // Scrolled 50 pixels into Friends' rows: its header is drawn at the top of
  // the visible area, where a tap closes it.
  PaintFrom(50);
  // 55 lies in the pinned header, drawn from 50 to 82.
  Tap(55);
  EXPECT_EQ(-1, list_->OpenCategory());
}

TEST_F(CategoryListViewTest, CountsFollowAddedAndRemovedItemsAndUnknownIdsAreLogged) {
  std::vector<std::string> lines;
  platform::SetDebugOutputSink(
      [&lines](const std::u16string& text) { lines.push_back(WideToUTF8(text)); });
  // Family gains a row (4 to 5), Friends loses one (3 to 2), and id 9 matches no category, so
  // exactly one line is logged.
  list_->OnItemAdded(2);
  list_->OnItemRemoved(1);
  list_->OnItemAdded(9);
  // Cleared before `lines` leaves scope, since the sink captures it by reference.
  platform::SetDebugOutputSink(nullptr);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("category does't exist"));
  // Friends (open) now holds 2 rows.
  EXPECT_EQ(3 * 32 + 2 * 44, list_->GetPreferredSize().height());
}

TEST(FixCategoryListViewTest, EveryCategoryIsOpenAndTheFirstHasNoHeader) {
  EnsureResourceBundleForTesting();
  Delegate delegate;
  FixCategoryListView list(&delegate);
  auto add = [&list](const char16_t* name, int id, int count) {
    FixCategoryListView::Category category;
    category.name = name;
    category.id = id;
    for (int i = 0; i < count; ++i) {
      CategoryItem item;
      item.value = id * 10 + i;
      category.items.push_back(item);
    }
    list.categories()->push_back(category);
  };
  add(u"Friends", 1, 3);
  add(u"Work", 2, 2);
  const int header = 25, item = 50;
  // The first category has no header: five rows of 50 plus Work's header of 25 make 275.
  EXPECT_EQ(5 * item + header, list.GetPreferredSize().height());
  list.SetBounds(0, 0, 240, 5 * item + header);
  struct Tap {
    int y;
    const char* event;  // null: nothing
  } taps[] = {
      {5, "item 1/10"},
      {2 * item + 10, "item 1/12"},
      {3 * item + 5, nullptr},  // Work's header
      {3 * item + header + item + 5, "item 2/21"},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(t.y);
    delegate.events.clear();
    // Clicks go straight to OnClick with no paint; 155 lands in Work's header (150 to 175) and
    // reports nothing, and 230 is Work's row 1.
    list.OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 100, t.y,
                                   views::Event::EF_LEFT_BUTTON_DOWN));
    EXPECT_EQ(t.event ? std::vector<std::string>{t.event} : std::vector<std::string>{},
              delegate.events);
  }
  // The arrows walk across the header into the next category and stop at
  // the ends.
  gfx::Canvas canvas(240, 5 * item + header, true);
  // One paint fills the view's record of the painted rows before the arrow keys are tried.
  list.Paint(&canvas);
  views::KeyEvent up(views::Event::ET_KEY_PRESSED, 0x26, 0, 1, 0);
  views::KeyEvent down(views::Event::ET_KEY_PRESSED, 0x28, 0, 1, 0);
  // With nothing highlighted, up is not handled.
  EXPECT_FALSE(list.OnKeyPressed(up));
  struct Step {
    bool down;
    int category, item;
  } steps[] = {{true, 0, 0}, {false, 0, 0}, {true, 0, 1}, {true, 0, 2}, {true, 1, 0},
               {true, 1, 1}, {true, 1, 1}, {false, 1, 0}, {false, 0, 2}};
  for (const Step& s : steps) {
    // Down from Friends' last row crosses Work's header to its row 0; down on the last row and up
    // on the first row stay put yet still report the key as handled.
    EXPECT_TRUE(list.OnKeyPressed(s.down ? down : up));
    EXPECT_EQ(s.category, list.highlighted_category());
    EXPECT_EQ(s.item, list.highlighted_item());
  }
}

}  // namespace
}  // namespace layout
