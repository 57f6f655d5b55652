// The picture pager: its zoom range by picture and page size, zooming about
// the picture's centre, panning and the tap that toggles the slider, paging
// within the list, the full-size pictures loaded one after another from the
// image table or by URL; and the camera folder scan.
#include "screens/msg/image_list_view.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "app/sql/statement.h"
#include "base/file_util.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "layout/test_views.h"
#include "msg/msg_test_support.h"
#include "screens/msg/photo_view.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "tweet/feed_test_support.h"
#include "views/controls/button/button.h"

namespace {

SkBitmap Picture(int width, int height) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  bitmap.allocPixels();
  bitmap.eraseColor(0xFF336699);
  return bitmap;
}

void Press(ImageListView* pager, const char16_t* id) {
  views::Button* button = layout::FindButtonById(pager, id);
  ASSERT_TRUE(button) << WideToUTF8(id);
  pager->ButtonPressed(button, views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 0, 0, 0));
}

views::MouseEvent Pen(views::Event::EventType type, int x, int y) {
  return views::MouseEvent(type, x, y, views::Event::EF_LEFT_BUTTON_DOWN);
}

TEST(ImageListViewZoomTest, TheSliderRangeFollowsThePictureAgainstThePage) {
  struct Case {
    int w, h;
    double minimum, maximum;
  } cases[] = {
      {240, 300, 1.0, 2.0},  // exactly the page
      {100, 100, 1.0, 2.0},  // smaller
      {400, 100, 0.5, 1.5},  // wider, within twice the page width
      {480, 300, 0.5, 1.5},  // twice the page width
      {600, 100, 0.1, 1.1},  // 2.5 times as wide
      {100, 400, 0.1, 1.1},  // only taller
      {241, 301, 0.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    double minimum = 0, maximum = 0;
    ImageListView::ZoomRange(c.w, c.h, 240, 300, &minimum, &maximum);
    EXPECT_DOUBLE_EQ(c.minimum, minimum);
    EXPECT_DOUBLE_EQ(c.maximum, maximum);
  }
}

class ImageListViewTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }
  base::MessageLoopForUI loop_;
};

TEST_F(ImageListViewTest, OnePictureIsCentredZoomedAboutItsCentreAndPanned) {
  ImageListView pager(Picture(200, 100));
  EXPECT_FALSE(layout::FindButtonById(&pager, u"page_up")->IsVisible() &&
               layout::FindButtonById(&pager, u"page_up")->GetParent()->IsVisible());
  pager.SetBounds(0, 0, 240, 300);
  EXPECT_DOUBLE_EQ(1.0, pager.zoom());
  EXPECT_DOUBLE_EQ(20, pager.origin_x());
  EXPECT_DOUBLE_EQ(100, pager.origin_y());
  EXPECT_DOUBLE_EQ(1.0, pager.slider_minimum());
  EXPECT_DOUBLE_EQ(2.0, pager.slider_maximum());

  pager.OnValueChanged(1.5);
  EXPECT_DOUBLE_EQ(1.5, pager.zoom());
  EXPECT_DOUBLE_EQ(20 - 0.5 * 200 * 0.5, pager.origin_x());
  EXPECT_DOUBLE_EQ(100 - 0.5 * 100 * 0.5, pager.origin_y());
  pager.OnValueChanged(1.0);
  EXPECT_DOUBLE_EQ(20, pager.origin_x());

  // A drag pans by the pen's movement and toggles nothing.
  pager.OnMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, 50, 50));
  pager.OnMouseDragged(Pen(views::Event::ET_MOUSE_DRAGGED, 60, 45));
  pager.OnMouseDragged(Pen(views::Event::ET_MOUSE_DRAGGED, 70, 47));
  pager.OnMouseReleased(Pen(views::Event::ET_MOUSE_RELEASED, 70, 47), false);
  EXPECT_DOUBLE_EQ(40, pager.origin_x());
  EXPECT_DOUBLE_EQ(97, pager.origin_y());
  EXPECT_FALSE(pager.IsSliderShown());

  // Releases within 5 pixels of the press are taps: the slider comes and goes.
  struct Tap {
    int dx, dy;
    bool shown;
  } taps[] = {{5, -5, true}, {0, 0, false}, {6, 0, false}, {-3, 4, true}, {0, -6, true}};
  for (const Tap& t : taps) {
    SCOPED_TRACE(std::to_string(t.dx) + "," + std::to_string(t.dy));
    pager.OnMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, 100, 100));
    pager.OnMouseReleased(Pen(views::Event::ET_MOUSE_RELEASED, 100 + t.dx, 100 + t.dy), false);
    EXPECT_EQ(t.shown, pager.IsSliderShown());
  }
  // A new size fits the picture again and hides the slider.
  pager.SetBounds(0, 0, 100, 100);
  EXPECT_DOUBLE_EQ(0.5, pager.slider_minimum());
  EXPECT_DOUBLE_EQ(-50, pager.origin_x());
  EXPECT_FALSE(pager.IsSliderShown());
}

// The viewer's back button shows whole, on a small page and on a large one.
TEST_F(ImageListViewTest, TheBackButtonShowsWhole) {
  ImageListView pager(Picture(200, 100));
  for (const gfx::Size& size : {gfx::Size(240, 300), gfx::Size(480, 750)}) {
    pager.SetBounds(0, 0, size.width(), size.height());
    pager.Layout();
    ASSERT_TRUE(layout::FindButtonById(&pager, u"back")->width() > 0);
    EXPECT_EQ(std::vector<std::u16string>{}, layout::ClippedIconButtons(&pager));
  }
}

class ImageListLoadTest : public feed_testing::FeedTest {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    FeedTest::SetUp();
  }
  void AddRow(int id, const std::u16string& original_url) {
    sql::Statement insert(Db()->GetUniqueStatement(
        "INSERT INTO image (image_id, server_id, url, original_url) VALUES (?,?,?,?)"));
    insert.BindInt(0, id);
    insert.BindInt64(1, 1000 + id);
    insert.BindString(2, "http://127.0.0.1:1/thumb.jpg");
    insert.BindString(3, WideToUTF8(original_url));
    ASSERT_TRUE(insert.Run());
  }
  static TweetImage Record(int id, const std::u16string& original_url) {
    TweetImage record;
    record.id = id;
    record.url = u"http://127.0.0.1:1/thumb.jpg";
    record.original_url = original_url;
    return record;
  }
  base::MessageLoopForUI loop_;
};

TEST_F(ImageListLoadTest, PicturesLoadInTurnByIdOrByUrlAndPagingStaysInTheList) {
  for (bool by_url : {false, true}) {
    SCOPED_TRACE(by_url);
    const std::string prefix = by_url ? "url" : "id";
    std::vector<TweetImage> records;
    const int widths[] = {300, 0, 500};  // the second one is not served
    for (int i = 0; i < 3; ++i) {
      const std::string path = prefix + std::to_string(i) + ".jpg";
      const std::u16string url =
          widths[i] ? ServeJpeg(path, FeedTest::Picture(widths[i], 200, 0xFF00FF00))
                    : UTF8ToWide(images_->ServerUrl() + path);
      const int id = (by_url ? 20 : 10) + i;
      if (!by_url) ASSERT_NO_FATAL_FAILURE(AddRow(id, url));
      records.push_back(Record(by_url ? 0 : id, url));
    }
    ImageListView pager(records, by_url);
    pager.SetBounds(0, 0, 240, 300);
    EXPECT_TRUE(pager.IsLoading());
    ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !pager.IsLoading(); }));
    EXPECT_EQ(300, pager.images()[0].original_image.width());
    EXPECT_TRUE(pager.images()[1].original_image.empty());
    EXPECT_EQ(500, pager.images()[2].original_image.width());
    // The first picture was fitted when it came.
    EXPECT_DOUBLE_EQ(0.5, pager.slider_minimum());
    EXPECT_DOUBLE_EQ((240 - 300) * 0.5, pager.origin_x());

    struct Step {
      const char16_t* button;
      int index;
    } steps[] = {{u"page_up", 0}, {u"page_down", 1}, {u"page_down", 2}, {u"page_down", 2},
                 {u"page_up", 1}};
    for (const Step& s : steps) {
      ASSERT_NO_FATAL_FAILURE(Press(&pager, s.button));
      EXPECT_EQ(s.index, pager.current_index());
    }
  }
}

TEST_F(ImageListLoadTest, APagerClosedWhileAPictureLoadsWaitsForItsLoaderAndHearsNothingMore) {
  std::vector<TweetImage> records = {
      Record(0, ServeJpeg("closing.jpg", FeedTest::Picture(40, 40, 0xFF00FF00)))};
  {
    ImageListView pager(records, true);
    ASSERT_TRUE(pager.IsLoading());
  }
  // The loader's end is no longer watched: the loop runs on without it.
  class Quit : public base::Task {
   public:
    void Run() override { base::MessageLoop::current()->Quit(); }
  };
  loop_.PostDelayedTask(FROM_HERE, new Quit, 50);
  loop_.Run();
  EXPECT_LE(images_->RequestsTo("closing.jpg").size(), 1u);
}

TEST(FindNewPhotoTest, TheFirstFileCreatedAfterTheTimeIsFound) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  const FilePath dir(platform::PlatformPath(folder.Native()));
  FilePath found;
  EXPECT_FALSE(FindNewPhoto(dir, base::Time(), &found));

  std::filesystem::create_directory(folder.Native("sub"));
  std::ofstream(folder.Native("IMG_0001.jpg")) << "jpeg";
  file_util::FileInfo info;
  ASSERT_TRUE(file_util::GetFileInfo(dir.Append(u"IMG_0001.jpg"), &info));
  const base::Time created = info.creation_time;
  struct Case {
    base::Time time;
    bool found;
  } cases[] = {
      {created - base::TimeDelta::FromMicroseconds(1), true},
      {created, false},
      {created + base::TimeDelta::FromSeconds(60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.ToInternalValue() - created.ToInternalValue());
    FilePath path;
    EXPECT_EQ(c.found, FindNewPhoto(dir, c.time, &path));
    if (c.found) EXPECT_EQ(dir.Append(u"IMG_0001.jpg").ToWString(), path.ToWString());
  }
}

}  // namespace
