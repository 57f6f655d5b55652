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
#include "base/at_exit.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/image_manager.h"
#include "fake_service/fake_service.h"
#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace feed_testing {

inline constexpr char kConsumerKey[] = "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4";
inline constexpr char kConsumerSecret[] = "99aa88bb77cc66dd55ee44ff33001122";
inline constexpr int64_t kOwnerUid = 42;

class FeedTest : public wuzo_testing::ProgramFolderTest {
 public:
  // The platform reads the program folder once per process, so every suite
  // of the process shares the first suite's folder; it goes at exit.
  static void SetUpTestSuite() {
    if (Folder().empty()) ProgramFolderTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {}

 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    fake_service::FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start());
    fake_service::Account owner;
    owner.mobile = "13800000001";
    owner.uid = kOwnerUid;
    owner.token = "owner-token";
    owner.token_secret = "owner-secret";
    service_->AddAccount(owner);
    // Pictures come from a host of their own, as from the service's image
    // servers; its requests are not held to the REST checks.
    options.reject_problems = false;
    images_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(images_->Start());

    at_exit_ = std::make_unique<base::AtExitManager>();
    wuzo_testing::ConfigureClient(kConsumerKey, kConsumerSecret, service_->ServerUrl(), "");
    Profile* profile = Profile::GetInstance();
    profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
    profile->SetString(profile_key::WUZO_TOKEN, u"owner-token");
    profile->SetString(profile_key::WUZO_TOKEN_SECRET, u"owner-secret");
    ASSERT_EQ(LoginService::LOGIN_RESTORED, LoginService::GetInstance()->login_state());
  }

  void TearDown() override {
    at_exit_.reset();
    service_->Stop();
    images_->Stop();
    EXPECT_TRUE(service_->Problems().empty()) << service_->Problems().front();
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

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<fake_service::FakeService> images_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

}  // namespace feed_testing

#endif  // WUZO_TWEET_FEED_TEST_SUPPORT_H_
