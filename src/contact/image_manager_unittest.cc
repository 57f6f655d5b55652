/*
 * Tests size-variant URL rewriting from a table of cases. It then drives ImageManager against the
 * fixture's contact database and fake media service. Posted sync messages are collected by peeking
 * a hidden test window's queue after each call, so a test must drain the queue before asserting on
 * the next run. Row state is checked with single SQL expressions through Number and Text.
 */
#include "contact/image_manager.h"

#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"
#include "contact/sync_messages.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "gfx_kit/sk_image_decoder.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace contact {
namespace {

using fake_service::Reply;

// The cases check the strict "greater than" boundaries (79 gives 80, 80 gives 160), the 1600 cap,
// replacement of an existing size suffix, and URLs the pattern rejects.
TEST(SizeVariantUrlTest, PicksTheFirstSizeAboveTheScreenWidth) {
  struct Case {
    const char16_t* url;
    int width;
    const char16_t* expected;
  } cases[] = {
      {u"http://img.example/a/12345.jpg", 240, u"http://img.example/a/12345_320.jpg"},
      {u"http://img.example/a/12345_80.png", 240, u"http://img.example/a/12345_320.png"},
      {u"http://img.example/a/12345.gif", 79, u"http://img.example/a/12345_80.gif"},
      {u"http://img.example/a/12345.gif", 80, u"http://img.example/a/12345_160.gif"},
      {u"http://img.example/a/12345.jpg", 480, u"http://img.example/a/12345_780.jpg"},
      {u"http://img.example/a/12345.jpg", 1023, u"http://img.example/a/12345_1024.jpg"},
      {u"http://img.example/a/12345.jpg", 1024, u"http://img.example/a/12345_1600.jpg"},
      {u"http://img.example/a/12345.jpg", 4000, u"http://img.example/a/12345_1600.jpg"},
      // Left alone: no digits before the extension, another case, scheme or
      // extension.
      {u"http://img.example/a/photo.jpg", 240, u"http://img.example/a/photo.jpg"},
      {u"http://img.example/a/12345.JPG", 240, u"http://img.example/a/12345.JPG"},
      {u"https://img.example/a/12345.jpg", 240, u"https://img.example/a/12345.jpg"},
      {u"http://img.example/a/12345.bmp", 240, u"http://img.example/a/12345.bmp"},
      {u"", 240, u""},
  };
  // On failure, the width is streamed to identify the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(c.expected), GetSizeVariantUrlForWidth(c.url, c.width))
        << c.width;
}

// DefWindowProcW handles nothing posted to it, so sync messages stay queued until SyncMessages
// removes them.
HWND MessageWindow() {
  return contact_testing::MakeTestWindow(u"WuzoImageManagerTest", DefWindowProcW);
}

// (message, wParam, lParam) of every sync message waiting for `window`.
std::vector<std::vector<int64_t>> SyncMessages(HWND window) {
  std::vector<std::vector<int64_t>> messages;
  MSG msg;
  // The filter covers kMsgSyncProgress through kMsgSyncFinished inclusive. PM_REMOVE empties the
  // queue, so each call sees only the messages posted since the last one.
  while (PeekMessageW(&msg, window, kMsgSyncProgress, kMsgSyncFinished, PM_REMOVE))
    messages.push_back({static_cast<int64_t>(msg.message), static_cast<int64_t>(msg.wParam),
                        static_cast<int64_t>(msg.lParam)});
  return messages;
}

class ImageManagerTest : public ServiceTest {
 protected:
  // An 8x8 solid JPEG used as a served body; its width of 8 is what the download test checks after
  // decoding.
  std::string Jpeg(SkColor color) {
    std::vector<unsigned char> jpeg;
    EXPECT_TRUE(EncodeBitmapAsJpeg(SolidBitmap(8, 8, color), &jpeg));
    return std::string(jpeg.begin(), jpeg.end());
  }

  std::string Text(const std::string& sql) {
    sql::Statement statement(ContactDb()->GetUniqueStatement(sql.c_str()));
    return statement.Step() ? statement.ColumnString(0) : "<none>";
  }

  ImageManager images_;
};

// The inserted row has an empty, non-NULL URL and create_state 1 (a phone row), and is never
// pending. Inserting an empty bitmap writes nothing, so the count stays 1.
TEST_F(ImageManagerTest, BitmapRowsHaveAnEmptyUrlAndAreNeverPending) {
  int64_t id = images_.InsertImageBitmap(SolidBitmap(4, 4, SK_ColorRED), false);
  ASSERT_NE(0, id);
  EXPECT_EQ(0, Number("SELECT url IS NULL FROM image WHERE image_id=" + std::to_string(id)));
  EXPECT_EQ("", Text("SELECT url FROM image WHERE image_id=" + std::to_string(id)));
  EXPECT_EQ(1, Number("SELECT create_state FROM image"));
  std::vector<ImageRecord> pending;
  ASSERT_TRUE(images_.GetPendingImages(&pending));
  EXPECT_TRUE(pending.empty());
  // A bitmap without pixels does not encode: nothing is written.
  EXPECT_EQ(0, images_.InsertImageBitmap(SkBitmap(), false));
  EXPECT_EQ(1, Number("SELECT count(*) FROM image"));
}

TEST_F(ImageManagerTest, PhoneAndServiceChangesSetTheirFlags) {
  int64_t id = images_.InsertImageUrl(u"http://img.example/1/7.jpg", true);
  ASSERT_NE(0, id);
  const std::string row = " FROM image WHERE image_id=" + std::to_string(id);
  EXPECT_EQ(0, Number("SELECT create_state" + row));

  // A service bitmap update keeps the URL and clears update_state; the phone updates that follow
  // null the URL or drop the image and set update_state to 1.
  ASSERT_TRUE(images_.UpdateImageBitmap(id, SolidBitmap(4, 4, SK_ColorBLUE), true));
  EXPECT_EQ("http://img.example/1/7.jpg", Text("SELECT url" + row));
  EXPECT_EQ(0, Number("SELECT update_state" + row));
  EXPECT_EQ(1, Number("SELECT image IS NOT NULL" + row));

  ASSERT_TRUE(images_.UpdateImageBitmap(id, SolidBitmap(4, 4, SK_ColorGREEN), false));
  EXPECT_EQ(1, Number("SELECT url IS NULL" + row));
  EXPECT_EQ(1, Number("SELECT update_state" + row));

  ASSERT_TRUE(images_.UpdateImageUrl(id, u"http://img.example/1/8.jpg", false));
  EXPECT_EQ(1, Number("SELECT image IS NULL" + row));
  ASSERT_TRUE(images_.UpdateImageUrl(id, u"http://img.example/1/9.jpg", true));
  EXPECT_EQ(0, Number("SELECT update_state" + row));
  EXPECT_EQ("http://img.example/1/9.jpg", Text("SELECT url" + row));

  ASSERT_TRUE(images_.MarkImageDeleted(id));
  EXPECT_EQ(1, Number("SELECT update_state=1 AND delete_state=1" + row));
}

TEST_F(ImageManagerTest, LoadImagesDecodesWhatItCan) {
  // Row 5 has an undecodable blob and row 6 has NULLs; both must still load, with empty bitmaps.
  ASSERT_TRUE(ContactDb()->Execute(
      "INSERT INTO image (image_id, url, image) VALUES (5, 'u5', x'00010203'), (6, NULL, NULL)"));
  int64_t good = images_.InsertImageBitmap(SolidBitmap(6, 3, SK_ColorRED), true);
  // The vector starts with 3 entries, so a size of 3 afterwards shows it was cleared first rather
  // than appended to.
  std::vector<ImageRecord> records(3);
  ASSERT_TRUE(images_.LoadImages("SELECT * FROM image ORDER BY image_id", &records));
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(5, records[0].image_id);
  EXPECT_EQ(u"u5", records[0].url);
  EXPECT_TRUE(records[0].bitmap.isNull());
  EXPECT_TRUE(records[1].bitmap.isNull());
  EXPECT_EQ(good, records[2].image_id);
  EXPECT_EQ(6, records[2].bitmap.width());
  // A table that does not exist makes the query fail to prepare, which is the only false case.
  EXPECT_FALSE(images_.LoadImages("SELECT * FROM no_such_table", &records));
}

TEST_F(ImageManagerTest, OriginalsAreFetchedAtTheirSizeVariantWithProgress) {
  // The test screen is never measured: width 0 picks size 80.
  const std::string base = service_->ServerUrl() + "media/";
  std::vector<int64_t> ids;
  for (int i = 1; i <= 4; ++i) {
    int64_t id = images_.InsertImageUrl(UTF8ToWide(base + std::to_string(i) + ".jpg"), true);
    // Storing a bitmap makes each URL row pending.
    ASSERT_TRUE(images_.UpdateImageBitmap(id, SolidBitmap(4, 4, SK_ColorRED), true));
    ids.push_back(id);
    service_->ServeMedia("media/" + std::to_string(i) + "_80.jpg", Jpeg(SK_ColorBLUE));
  }
  // With row 2 answering 404, progress runs 0 (i=0), nothing for i=1, 2*100/4=50 and 3*100/4=75,
  // then the finished message with result 0.
  service_->SetReplies("media/2_80.jpg", {Reply::Raw(404, "gone")});
  HWND window = MessageWindow();
  images_.DownloadOriginalImages(window);
  std::vector<std::vector<int64_t>> expected = {{kMsgSyncProgress, 6, 0},
                                                {kMsgSyncProgress, 6, 50},
                                                {kMsgSyncProgress, 6, 75},
                                                {kMsgSyncFinished, 0, 0}};
  EXPECT_EQ(expected, SyncMessages(window));
  EXPECT_EQ(3, Number("SELECT count(*) FROM image WHERE original_image IS NOT NULL"));
  // The row that failed keeps a NULL original_image and so stays pending.
  EXPECT_EQ(1, Number("SELECT original_image IS NULL FROM image WHERE image_id=" +
                      std::to_string(ids[1])));

  // Nothing pending any more but the row that failed.
  service_->SetReplies("media/2_80.jpg", {});
  images_.DownloadOriginalImages(window);
  expected = {{kMsgSyncProgress, 6, 0}, {kMsgSyncFinished, 0, 0}};
  EXPECT_EQ(expected, SyncMessages(window));
  images_.DownloadOriginalImages(window);
  expected = {{kMsgSyncFinished, 0, 0}};
  EXPECT_EQ(expected, SyncMessages(window));
  DestroyWindow(window);
}

TEST_F(ImageManagerTest, UnreadablePendingListStillEndsTheWait) {
  // Renaming the table makes the pending query fail to prepare, which must still end with
  // kMsgSyncFinished carrying kSyncErrorAvatarDownload; the name is restored for the rest of the
  // fixture.
  ASSERT_TRUE(ContactDb()->Execute("ALTER TABLE image RENAME TO image_moved"));
  HWND window = MessageWindow();
  images_.DownloadOriginalImages(window);
  std::vector<std::vector<int64_t>> expected = {
      {kMsgSyncFinished, 0, kSyncErrorAvatarDownload}};
  EXPECT_EQ(expected, SyncMessages(window));
  DestroyWindow(window);
  ASSERT_TRUE(ContactDb()->Execute("ALTER TABLE image_moved RENAME TO image"));
}

TEST_F(ImageManagerTest, DownloadsAreUnsignedAndNeedStatus200) {
  service_->ServeMedia("media/clip.amr", "#!AMR\n12345");
  // Starts non-empty so that the empty-URL call visibly clears it.
  std::vector<uint8_t> data = {9};
  ASSERT_TRUE(DownloadImageData(UTF8ToWide(service_->ServerUrl() + "media/clip.amr"), nullptr,
                                &data));
  EXPECT_EQ("#!AMR\n12345", std::string(data.begin(), data.end()));
  EXPECT_FALSE(DownloadImageData(u"", nullptr, &data));
  EXPECT_TRUE(data.empty());
  service_->ServeMedia("media/missing.png", "");
  // The 404 reply overrides the body served for the same path.
  service_->SetReplies("media/missing.png", {Reply::Raw(404, "no")});
  SkBitmap bitmap;
  EXPECT_FALSE(DownloadImage(UTF8ToWide(service_->ServerUrl() + "media/missing.png"), nullptr,
                             &bitmap));
  service_->ServeMedia("media/ok.jpg", Jpeg(SK_ColorGREEN));
  ASSERT_TRUE(DownloadImage(UTF8ToWide(service_->ServerUrl() + "media/ok.jpg"), nullptr, &bitmap));
  EXPECT_EQ(8, bitmap.width());
  // Every request the fake service recorded during the test must lack an Authorization header.
  for (const auto& request : service_->Requests())
    EXPECT_FALSE(request.HasHeader("Authorization")) << request.path;
}

}  // namespace
}  // namespace contact
