/*
 * Tests SelectableListView inside PenFixture: pen taps at the middle of a row, key handling after
 * one full paint, and an empty list. Each table case builds its own list, then removes and deletes
 * it, so no state carries between cases.
 */
#include "layout/selectable_list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "layout/pen_fixture.h"

namespace layout {
namespace {

// Builds a key event with only the code varying. The other constructor arguments stay fixed.
views::KeyEvent Key(views::Event::EventType type, int code) {
  return views::KeyEvent(type, code, 0, 1, 0);
}

class SelectableListViewTest : public PenFixture {
 protected:
  void SetUp() override {
    // The resource bundle must exist before anything paints, since PaintRow fetches its bold font
    // from the shared ResourceBundle.
    EnsureResourceBundleForTesting();
    PenFixture::SetUp();
  }
  SelectableListView* MakeList(bool single, int rows) {
    auto* list = new SelectableListView(single);
    // Labels are "row 0", "row 1" and so on; u'0' + i only yields digits for up to 10 rows.
    for (int i = 0; i < rows; ++i) list->AddItem(u"row " + std::u16string(1, u'0' + i), false);
    list->SetBounds(0, 0, 240, list->row_height() * rows);
    contents_->AddChildView(list);
    return list;
  }
  void TapRow(SelectableListView* list, int row) {
    // Presses and releases at x 100 in the middle of the row. With a row height h, row 1 is hit at
    // y = h + h / 2, for example 60 when h is 40.
    int y = row * list->row_height() + list->row_height() / 2;
    Press(100, y);
    Release(100, y);
  }
  std::vector<bool> Flags(const SelectableListView& list) {
    std::vector<bool> flags;
    for (const auto& item : list.items()) flags.push_back(item.selected);
    return flags;
  }
};

TEST_F(SelectableListViewTest, TapsChooseOneOrToggleMany) {
  struct Case {
    const char* what;
    bool single;
    std::vector<int> taps;
    std::vector<bool> flags;
    int selected_index;
  } cases[] = {
      {"single: one tap", true, {1}, {false, true, false}, 1},
      {"single: the chosen row again keeps it", true, {1, 1}, {false, true, false}, 1},
      {"single: another row moves the choice", true, {1, 2}, {false, false, true}, 2},
      {"multiple: twice leaves it unchosen", false, {0, 0}, {false, false, false}, -1},
      {"multiple: the first chosen row answers", false, {2, 1}, {false, true, true}, 1},
      {"a tap below the last row", true, {5}, {false, false, false}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectableListView* list = MakeList(c.single, 3);
    // Three rows in a view six rows tall, so a tap on row 5 falls inside the view and reaches
    // Choose, which rejects the index.
    list->SetBounds(0, 0, 240, list->row_height() * 6);
    for (int row : c.taps) TapRow(list, row);
    EXPECT_EQ(c.flags, Flags(*list));
    EXPECT_EQ(c.selected_index, list->GetSelectedIndex());
    // Removed from contents_ before deletion so the fixture keeps no pointer to the deleted list.
    contents_->RemoveChildView(list);
    delete list;
  }
}

TEST_F(SelectableListViewTest, ArrowsMoveTheHighlightAndReturnChooses) {
  SelectableListView* list = MakeList(true, 4);
  // Before any paint known_ is false, so Down is not handled.
  EXPECT_FALSE(list->OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, 0x28)));  // nothing painted
  // The canvas covers the whole list, so all four rows are fully painted and Down never needs to
  // scroll.
  gfx::Canvas canvas(240, list->height(), true);
  list->Paint(&canvas);
  struct Step {
    int key;
    bool pressed;  // false: a release
    bool handled;
    int highlighted;
    int selected;
  } steps[] = {
      {0x26, true, false, -1, -1},  // Up without a highlight
      {0x0D, false, false, -1, -1},  // Return without a highlight
      {0x28, true, true, 0, -1},
      {0x26, true, true, 0, -1},  // Up on row 0 keeps row 0
      {0x28, true, true, 1, -1},
      {0x0D, false, false, 1, 1},  // Return chooses, and is not consumed
      {0x28, true, true, 2, 1},
      {0x28, true, true, 3, 1},
      {0x28, true, true, 3, 1},  // the last row
      {0x41, true, false, 3, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << " " << s.highlighted);
    bool handled =
        s.pressed ? list->OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, s.key))
                  : list->OnKeyReleased(Key(views::Event::ET_KEY_RELEASED, s.key));
    EXPECT_EQ(s.handled, handled);
    EXPECT_EQ(s.highlighted, list->highlighted());
    EXPECT_EQ(s.selected, list->GetSelectedIndex());
  }
  // A pen press clears the highlight.
  Press(100, 5);
  Release(100, 5);
  // The press alone clears the highlight. Only the highlight is checked here.
  EXPECT_EQ(-1, list->highlighted());
}

TEST_F(SelectableListViewTest, AnEmptyListHasNoChoiceAndNoHeight) {
  // With no rows, Paint returns before known_ is set, so the following Down is still refused.
  SelectableListView* list = MakeList(false, 0);
  EXPECT_EQ(-1, list->GetSelectedIndex());
  EXPECT_EQ(0, list->GetPreferredSize().height());
  gfx::Canvas canvas(240, 40, true);
  list->Paint(&canvas);
  EXPECT_FALSE(list->OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, 0x28)));
}

}  // namespace
}  // namespace layout
