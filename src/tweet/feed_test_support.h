// Test support for the feed: a phone (program folder with fresh databases)
// logged in as the owner of token "owner-token", and a fake service that
// knows that account, and a second host that serves pictures.
#ifndef WUZO_TWEET_FEED_TEST_SUPPORT_H_
#define WUZO_TWEET_FEED_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/image_manager.h"
#include "fake_service/fake_service.h"
#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "testing/signed_in_service_test.h"

namespace feed_testing {

inline constexpr int64_t kOwnerUid = wuzo_testing::SignedInServiceTest::kOwnerUid;

class FeedTest : public wuzo_testing::SignedInServiceTest {
 public:
  // The platform reads the program folder once per process, so every suite
  // of the process shares the first suite's folder; it goes at exit.
  static void SetUpTestSuite() {
    if (Folder().empty()) ProgramFolderTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {}

 protected:
  void SetUp() override {
    SignedInServiceTest::SetUp();
    // Pictures come from a host of their own, as from the service's image
    // servers; its requests are not held to the REST checks.
    fake_service::FakeServiceOptions options = ServiceOptions();
    options.reject_problems = false;
    images_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(images_->Start());
  }

  void TearDown() override {
    SignedInServiceTest::TearDown();
    if (images_) images_->Stop();
  }

  static sql::Connection* Db() { return Profile::GetInstance()->GetMainDatabase(); }

  // The first column of the first row of `sql` on the main database, or -1.
  static int64_t Number(const char* sql) {
    sql::Statement statement(Db()->GetUniqueStatement(sql));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  // Adds a draft_image row.
  static void AddDraftImage(int image_id, int draft_id, int64_t server_id, const std::string& url,
                            const std::vector<unsigned char>& bytes) {
    sql::Statement insert(Db()->GetUniqueStatement(
        "INSERT INTO draft_image (image_id, draft_id, server_id, url, image) VALUES (?,?,?,?,?)"));
    insert.BindInt(0, image_id);
    insert.BindInt(1, draft_id);
    insert.BindInt64(2, server_id);
    insert.BindString(3, url);
    insert.BindBlob(4, bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(insert.Run());
  }


  // A solid `width` x `height` picture.
  static SkBitmap Picture(int width, int height, SkColor color) {
    SkBitmap bitmap;
    bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height);
    bitmap.allocPixels();
    bitmap.eraseColor(color);
    return bitmap;
  }

  static std::vector<unsigned char> Jpeg(const SkBitmap& bitmap) {
    std::vector<unsigned char> jpeg;
    EXPECT_TRUE(EncodeBitmapAsJpeg(bitmap, &jpeg));
    return jpeg;
  }

  // Serves `bitmap` as a JPEG file at `path` of the image host and returns
  // its URL.
  std::u16string ServeJpeg(const std::string& path, const SkBitmap& bitmap) {
    std::vector<unsigned char> jpeg = Jpeg(bitmap);
    images_->SetReplies(path, {fake_service::Reply::Raw(200, std::string(jpeg.begin(), jpeg.end()),
                                                        "image/jpeg")});
    return UTF8ToWide(images_->ServerUrl() + path);
  }

  std::unique_ptr<fake_service::FakeService> images_;
};

}  // namespace feed_testing

#endif  // WUZO_TWEET_FEED_TEST_SUPPORT_H_
