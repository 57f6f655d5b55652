/*
 * Exercises ListView and its kinds against FakeListModel, whose rows, as these tests read them,
 * carry ids counting up from 1000 or from its second argument. Paint tests clip a tall canvas and
 * record which rows PaintItem is asked for; key and tap tests compare the exact log a recording
 * listener builds. Pixel tests paint real rows with a test resource bundle and solid check-mark
 * images, then read single pixels back.
 */
#include "layout/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "layout/draggable_view_ex.h"
#include "layout/fake_list_model.h"
#include "layout/highlight_runs.h"
#include "layout/list_view_listener.h"
#include "layout/multi_choice_list_view.h"
#include "layout/suffix_list_view.h"
#include "views/canvas_pixels.h"

namespace layout {
namespace {

// kSeparatorColor in the 16-bit form that PixelAt reads back from the canvas.
constexpr uint16_t kSeparator565 = 0x8C51;  // 0xFF888888

// Logs each call as text, so a test compares a whole sequence, by_pointer included, as one string.
class ListRecordingListener : public ListViewListener {
 public:
  void OnItemActivated(int64_t contact_id) override {
    log += "activated " + std::to_string(contact_id) + "; ";
  }
  void OnHighlightChanged(int old_index, int new_index, bool by_pointer) override {
    log += "highlight " + std::to_string(old_index) + ">" + std::to_string(new_index) +
           (by_pointer ? " pen; " : " key; ");
  }
  void OnItemTapped(const ContactListItem& item, bool on_suffix) override {
    log += "tapped " + std::to_string(item.contact_id) + (on_suffix ? " suffix; " : "; ");
  }
  std::string log;
};

// Records the rows each paint asks for instead of drawing them.
class RecordingList : public ListView {
 public:
  // Draws nothing; the tests check each index and that its rect starts at index * 47.
  void PaintItem(gfx::Canvas* /*canvas*/, int index, const gfx::Rect& rect) override {
    painted.push_back(index);
    tops.push_back(rect.y());
  }
  std::vector<int> painted;
  std::vector<int> tops;
};

views::KeyEvent Key(views::Event::EventType type, int code) {
  return views::KeyEvent(type, code, 0, 1, 0);
}

// Paints `list` (240 wide) with the clip from `top` down `height` pixels.
void PaintClipped(ListView* list, int top, int height) {
  gfx::Canvas canvas(240, 2000, true);
  canvas.ClipRectInt(0, top, 240, height);
  list->Paint(&canvas);
}

TEST(ListViewTest, PaintsTheRowsTheClipTouches) {
  // The clip 30..129 touches rows 0 (0..46), 1 (47..93) and 2 (94..140); 130..429 over four rows
  // touches only rows 2 and 3; an empty model paints nothing and leaves the tracked y at -1.
  struct Case {
    int top, height, count;
    std::vector<int> painted;
    int tracked_y;
  } cases[] = {
      {0, 94, 10, {0, 1}, 0},
      {30, 100, 10, {0, 1, 2}, 30},
      {47, 100, 10, {1, 2, 3}, 47},
      {130, 300, 4, {2, 3}, 130},
      {0, 300, 0, {}, -1},
  };
  for (const Case& c : cases) {
    RecordingList list;
    list.SetBounds(0, 0, 240, 47 * c.count);
    list.SetModel(new FakeListModel(c.count));
    PaintClipped(&list, c.top, c.height);
    EXPECT_EQ(c.painted, list.painted) << c.top;
    for (size_t i = 0; i < list.tops.size(); ++i) EXPECT_EQ(c.painted[i] * 47, list.tops[i]);
    EXPECT_EQ(c.tracked_y, list.GetBaseline()) << c.top;
  }
}

TEST(ListViewTest, ArrowKeysMoveTheHighlightThroughThePaintedRows) {
  // The tracked y starts at the clip top, 30; Down from no highlight sets it to the painted top,
  // 0; later moves that leave the fully shown rows add or take 47, and the others leave it alone.
  struct Step {
    int type;  // 0 press, 1 release
    int key;
    bool handled;
    const char* heard;
    int highlighted;
    int tracked_y;
  } steps[] = {
      {0, ListView::kKeyUp, false, "", -1, 30},
      // The first fully shown row (the clip starts inside row 0).
      {0, ListView::kKeyDown, true, "highlight -1>1 key; ", 1, 0},
      // Row 2 is cut by the clip's bottom: the tracked y moves a row down.
      {0, ListView::kKeyDown, true, "highlight 1>2 key; ", 2, 47},
      {0, ListView::kKeyDown, true, "highlight 2>3 key; ", 3, 94},
      {0, ListView::kKeyDown, true, "", 3, 94},  // the last row stays
      {1, ListView::kKeyReturn, true, "activated 1003; ", 3, 94},
      {0, ListView::kKeyUp, true, "highlight 3>2 key; ", 2, 94},
      {0, ListView::kKeyUp, true, "highlight 2>1 key; ", 1, 94},
      // Above the first fully shown row: the tracked y moves a row up.
      {0, ListView::kKeyUp, true, "highlight 1>0 key; ", 0, 47},
      {0, ListView::kKeyUp, true, "highlight 0>-1 key; ", -1, 47},
      {1, ListView::kKeyReturn, false, "", -1, 47},
      {0, 'A', false, "", -1, 47},
  };
  ListRecordingListener listener;
  RecordingList list;
  list.set_listener(&listener);
  list.SetBounds(0, 0, 240, 47 * 4);
  list.SetModel(new FakeListModel(4));
  PaintClipped(&list, 30, 100);
  // No paint runs between steps, so every step reads the rows recorded by the single paint above.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    listener.log.clear();
    bool handled = s.type == 0
                       ? list.OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, s.key))
                       : list.OnKeyReleased(Key(views::Event::ET_KEY_RELEASED, s.key));
    EXPECT_EQ(s.handled, handled);
    EXPECT_EQ(s.heard, listener.log);
    EXPECT_EQ(s.highlighted, list.highlighted_row());
    EXPECT_EQ(s.tracked_y, list.GetBaseline());
  }
}

TEST(ListViewTest, EmptyListAndPenPress) {
  base::MessageLoopForUI loop;  // the press starts the highlight timer
  ListRecordingListener listener;
  RecordingList list;
  list.set_listener(&listener);
  list.SetBounds(0, 0, 240, 200);
  list.SetModel(new FakeListModel(0));
  PaintClipped(&list, 0, 200);
  // With no rows painted there is no fully shown row, so Down is refused.
  EXPECT_FALSE(list.OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, ListView::kKeyDown)));

  list.SetModel(new FakeListModel(3));
  PaintClipped(&list, 0, 200);
  // All three rows fit the 0..199 clip, so Down highlights row 0.
  EXPECT_TRUE(list.OnKeyPressed(Key(views::Event::ET_KEY_PRESSED, ListView::kKeyDown)));
  listener.log.clear();
  list.OnMousePressed(views::MouseEvent(views::Event::ET_MOUSE_PRESSED, 10, 60,
                                        views::Event::EF_LEFT_BUTTON_DOWN));
  // The pen press clears the key highlight and reports it with by_pointer set.
  EXPECT_EQ("highlight 0>-1 pen; ", listener.log);
  EXPECT_EQ(-1, list.highlighted_row());
}

TEST(ListViewTest, TapsActivateTheRowUnderThePen) {
  // Rows are 47 pixels tall from y 0: 46 is still row 0, 47 starts row 1, 140 is row 2's last
  // pixel, and 141 would be a fourth row, so nothing is activated.
  struct Case {
    int y;
    const char* heard;
  } cases[] = {{0, "activated 1000; "}, {46, "activated 1000; "}, {47, "activated 1001; "},
               {140, "activated 1002; "}, {141, ""}};
  ListRecordingListener listener;
  // No bounds are set, since the row under a tap depends only on the row height.
  ListView list;
  list.set_listener(&listener);
  list.SetModel(new FakeListModel(3));
  for (const Case& c : cases) {
    listener.log.clear();
    list.OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 10, c.y, 0));
    EXPECT_EQ(c.heard, listener.log) << c.y;
  }
}

TEST(ListViewTest, SuffixTapsTellTheRightHandEnd) {
  // y 50 falls in row 1, id 1001; x 211 counts as the row's right-hand end and 210 does not.
  struct Case {
    int x;
    const char* heard;
  } cases[] = {{211, "tapped 1001 suffix; "}, {210, "tapped 1001; "}, {0, "tapped 1001; "}};
  ListRecordingListener listener;
  SuffixListView list;
  list.SetBounds(0, 0, 240, 200);
  list.SetModel(new FakeListModel(3));
  list.OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 220, 50, 0));  // no listener yet
  list.set_suffix_listener(&listener);
  for (const Case& c : cases) {
    listener.log.clear();
    list.OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, c.x, 50, 0));
    EXPECT_EQ(c.heard, listener.log) << c.x;
  }
}

TEST(ListViewTest, SetModelReplacesAndDeletesTheOldModel) {
  bool first_deleted = false;
  bool second_deleted = false;
  {
    ListView list;
    // The third argument is the flag the model sets when it is deleted.
    auto* first = new FakeListModel(3, 1000, &first_deleted);
    list.SetModel(first);
    EXPECT_EQ(&list, first->observer());
    list.SetModel(first);  // the same model stays
    EXPECT_FALSE(first_deleted);
    list.SetModel(new FakeListModel(3, 1000, &second_deleted));
    EXPECT_TRUE(first_deleted);
    EXPECT_FALSE(second_deleted);
  }
  // The list's destructor deleted the model it still held.
  EXPECT_TRUE(second_deleted);
}

TEST(ListViewTest, AModelChangeReStacksTheScrollingParent) {
  DraggableViewEx scroll;
  auto* list = new ListView;
  scroll.AddChildView(list);
  scroll.SetBounds(0, 0, 240, 200);
  auto* model = new FakeListModel(10);
  list->SetModel(model);
  // Ten rows of 47 pixels: the list takes its preferred height and its parent's width with no
  // explicit layout call.
  EXPECT_EQ(470, list->height());
  EXPECT_EQ(240, list->width());
}

TEST(HighlightRunsTest, SplitsByTheMask) {
  // Mask characters other than '?' mark text to highlight, '?' marks plain text, text past the
  // mask's end is plain, and neighbours of one kind form one run.
  struct Case {
    std::u16string text, mask;
    std::vector<std::vector<int>> runs;  // start, length, highlighted
  } cases[] = {
      {u"13800138000", u"???1380????", {{0, 3, 0}, {3, 4, 1}, {7, 4, 0}}},
      {u"zhangsan", u"zhan????", {{0, 4, 1}, {4, 4, 0}}},
      {u"abc", u"?", {{0, 3, 0}}},  // past the mask is plain
      {u"", u"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int>> runs;
    for (const HighlightRun& run : SplitHighlightRuns(c.text, c.mask))
      runs.push_back({static_cast<int>(run.start), static_cast<int>(run.length), run.highlighted});
    EXPECT_EQ(c.runs, runs);
  }
}

// Check marks: chosen in pure green, not chosen in pure blue, 8x8.
SkBitmap* CheckImage(const std::u16string& name) {
  // Both bitmaps are static and filled on first request, so the pointers handed out stay valid;
  // any other name gets null.
  static SkBitmap chosen, normal;
  SkBitmap* image = name == u"ic_selected" ? &chosen : name == u"ic_normal" ? &normal : nullptr;
  if (image && image->empty()) {
    image->setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
    image->allocPixels();
    image->eraseColor(image == &chosen ? 0xFF00FF00u : 0xFF0000FFu);
  }
  return image;
}

class ContactRowTest : public testing::Test {
 protected:
  // The bundle supplies the fonts the rows are drawn in; TearDown unsets the image source so later
  // tests see none.
  void SetUp() override {
    EnsureResourceBundleForTesting();
    app::SetThemedImageSource(&CheckImage);
  }
  void TearDown() override { app::SetThemedImageSource(nullptr); }

  // Whether any pixel of `color` lies in rows y0..y1-1 of the canvas.
  static bool Has(gfx::Canvas& canvas, uint16_t color, int y0, int y1, int x0 = 0, int x1 = 240) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (views::PixelAt(canvas, x, y) == color) return true;
    return false;
  }
};

// Only row 2 carries a mask, so red may appear only in its band, y 94..140.
class MaskedModel : public FakeListModel {
 public:
  using FakeListModel::FakeListModel;
  ContactListItem Row(int i) override {
    ContactListItem item = FakeListModel::Row(i);
    if (i == 2) item.highlight_mask = u"???1000????";
    return item;
  }
};

TEST_F(ContactRowTest, MatchedRunsAreRedAndOnlyTheLastRowHasNoSeparator) {
  ListView list;
  list.SetBounds(0, 0, 240, 141);
  list.SetModel(new MaskedModel(3));
  gfx::Canvas canvas(240, 141, true);
  canvas.FillRectInt(0xFFFFFFFF, 0, 0, 240, 141);
  list.Paint(&canvas);
  // Only the masked row has red; the separators are read right of the text.
  EXPECT_FALSE(Has(canvas, views::kRed565, 0, 94));
  EXPECT_TRUE(Has(canvas, views::kRed565, 94, 141));
  // Pixel rows 46 and 93 are the last pixel rows of rows 0 and 1; row 2's, 140, gets no separator.
  EXPECT_EQ(kSeparator565, views::PixelAt(canvas, 230, 46));
  EXPECT_EQ(kSeparator565, views::PixelAt(canvas, 230, 93));
  EXPECT_NE(kSeparator565, views::PixelAt(canvas, 230, 140));
}

TEST_F(ContactRowTest, MultiChoiceMarksChosenIdsBeyond32Bits) {
  const int64_t big = (int64_t{1} << 32) + 1000;  // shares its low 32 bits with row 1's id
  MultiChoiceListView list;
  list.SetBounds(0, 0, 240, 141);
  list.SetModel(new FakeListModel(3, 999));  // ids 999, 1000, 1001
  // A list keeping only the low 32 bits of ids would mark row 1; choosing 1001 twice still counts
  // once.
  list.SetChosen(big, true);
  list.SetChosen(1001, true);
  list.SetChosen(1001, true);
  EXPECT_EQ(2u, list.chosen_ids().size());
  gfx::Canvas canvas(240, 141, true);
  canvas.FillRectInt(0xFFFFFFFF, 0, 0, 240, 141);
  list.Paint(&canvas);
  // The mark sits 10 px left of the right edge, centred in its row.
  EXPECT_EQ(views::kBlue565, views::PixelAt(canvas, 225, 23));
  EXPECT_EQ(views::kBlue565, views::PixelAt(canvas, 225, 47 + 23));
  EXPECT_EQ(views::kGreen565, views::PixelAt(canvas, 225, 94 + 23));
  // Every row has the grey line, the last included.
  EXPECT_EQ(kSeparator565, views::PixelAt(canvas, 230, 140));

  // Un-choosing 1001 must leave the larger id chosen.
  list.SetChosen(1001, false);
  EXPECT_FALSE(list.IsChosen(1001));
  EXPECT_TRUE(list.IsChosen(big));
}

}  // namespace
}  // namespace layout
