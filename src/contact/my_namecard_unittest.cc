/*
 * Tests MyNamecard against the fixture's fake service, logged in as the owner of "owner-token",
 * with a second fake server that only hosts the avatar image. The tests cover how a
 * "user/show.json" reply becomes card fields, birthday and numbered items. They also cover storing
 * and loading the card with its avatar, failed fetches that leave the stored and in-memory card
 * alone, clearing, saving an edited card to the service, and sending the card. The in-memory card
 * is process-wide, so TearDown clears it, and the save cases rerun TearDown and SetUp for each
 * case.
 */
#include "contact/my_namecard.h"

#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/fake_service.h"
#include "gfx_kit/sk_image_decoder.h"
#include "gfx_kit/testdata/png_fixtures.h"
#include "gtest/gtest.h"
#include "client/login_service.h"
#include "platform/storage/file_name_mapping.h"
#include "client/profile.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace contact {
namespace {

using fake_service::Reply;

std::string FixturePng() {
  // The PNG bytes as a string, so they can be served as a raw reply body and decoded again.
  std::vector<unsigned char> png = png_fixtures::Read("opaque_rgb.png");
  return std::string(png.begin(), png.end());
}

base::Time LocalDate(int year, int month, int day) {
  base::Time::Exploded exploded = {};
  exploded.year = year;
  exploded.month = month;
  exploded.day_of_month = day;
  // Local midnight of that date, with every other field zero.
  return base::Time::FromExploded(true, exploded);
}

// A phone logged in (restored) as the owner of token "owner-token", its
// service, and a second server that only hosts images.
class MyNamecardTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    fake_service::FakeServiceOptions options = ServiceOptions();
    options.reject_problems = false;
    images_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(images_->Start());
    // Every avatar address in these tests points here.
    images_->SetReplies("avatar.png", {Reply::Raw(200, FixturePng(), "image/png")});
  }

  void TearDown() override {
    // The in-memory card lives as long as the process.
    MyNamecard().ClearCard();
    images_->Stop();
    ServiceTest::TearDown();
  }

  // The card of a "user/show.json" reply.
  ContactWithData Fetch(const nlohmann::json& reply) {
    service_->SetReplies("user/show.json", {Reply::Json(200, reply)});
    ContactWithData card;
    // EXPECT rather than ASSERT, because the helper returns a value.
    EXPECT_TRUE(MyNamecard().GetCardFromWEB(&card));
    return card;
  }

  int64_t Number(const char* sql) {
    sql::Statement statement(Profile::GetInstance()->GetMainDatabase()->GetUniqueStatement(sql));
    // -1 when the query yields no row, so a missing row can be told apart from a count of 0.
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  std::unique_ptr<fake_service::FakeService> images_;
};

TEST_F(MyNamecardTest, BirthdayIsReadOnlyFromThreePiecesInRange) {
  // Each case starts the card at this date, so a rejected string shows up as the birthday left
  // unchanged.
  const base::Time earlier = LocalDate(1970, 1, 2);
  const struct {
    const char* text;
    base::Time expected;
  } cases[] = {
      {"1985-07-09", LocalDate(1985, 7, 9)},
      {" 1985 - 7 -9 ", LocalDate(1985, 7, 9)},
      {"2099-12-31", LocalDate(2099, 12, 31)},
      {"1900-01-01", earlier},
      {"2100-01-01", earlier},
      {"1985-07-09-01", earlier},
      {"1985-07", earlier},
      {"", earlier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    service_->SetReplies("user/show.json", {Reply::Json(200, {{"birthday", c.text}})});
    ContactWithData card;
    card.birthday_ = earlier;
    ASSERT_TRUE(MyNamecard().GetCardFromWEB(&card));
    EXPECT_EQ(c.expected.ToInternalValue(), card.birthday_.ToInternalValue());
  }
}

TEST_F(MyNamecardTest, ListsBecomeNumberedItems) {
  // Items without a value are dropped and the numbering counts only kept items, so "2" with no
  // type becomes tel 2. Only the msn and icq entries come through, and an address with nothing but
  // a type is dropped.
  ContactWithData card = Fetch(
      {{"user_id", 42},
       {"name", "张三"},
       {"gender", 2},
       {"is_lunar", true},
       {"tels", {{{"type", "cell"}, {"value", "1"}}, {{"type", "home"}}, {{"value", "2"}}}},
       {"emails", {{{"type", "work"}, {"value", "a@b"}}}},
       {"ims",
        {{{"protocol", "msn"}, {"value", "m"}},
         {{"protocol", "icq"}, {"value", "i"}},
         {{"protocol", "qq"}, {"value", "q"}},
         {{"protocol", "aim"}, {"value", "a"}}}},
       {"addresses",
        {{{"type", "home"}},
         {{"type", "work"}, {"country", "CN"}}}}});
  EXPECT_EQ(42, card.uid_);
  EXPECT_EQ(u"张三", card.first_name_);
  EXPECT_EQ(2, card.gender_);
  EXPECT_TRUE(card.is_lunar_);
  const struct {
    int64_t property;
    int64_t identifier;
    std::u16string label;
    std::u16string value;
  } expected[] = {
      {ContactData::TEL, 1, u"cell", u"1"},
      {ContactData::TEL, 2, u"", u"2"},
      {ContactData::EMAIL, 1, u"work", u"a@b"},
      {ContactData::IM_MSN, 1, u"", u"m"},
      {ContactData::IM_ICQ, 2, u"", u"i"},
      {ContactData::ADDRESS, 1, u"work", u"\u2299\u2299\u2299\u2299\u2299\u2299CN"},
  };
  // Item order follows the parse order in GetCardFromWEB: tels, emails, ims, addresses.
  ASSERT_EQ(std::size(expected), card.data_.size());
  for (size_t i = 0; i < card.data_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].property, card.data_[i].property);
    EXPECT_EQ(expected[i].identifier, card.data_[i].identifier);
    EXPECT_EQ(expected[i].label, card.data_[i].label);
    EXPECT_EQ(expected[i].value, card.data_[i].value);
  }
}

TEST_F(MyNamecardTest, FetchedCardIsStoredWithItsAvatarAndLoadsBack) {
  const std::string avatar_url = images_->ServerUrl() + "avatar.png";
  service_->SetReplies("user/show.json",
                       {Reply::Json(200, {{"user_id", 42},
                                          {"name", "三"},
                                          {"avatar", avatar_url},
                                          {"tels", {{{"type", "cell"}, {"value", "1"}}}}})});
  ContactWithData card;
  // With fetch, one call downloads, stores and memorizes the card.
  ASSERT_TRUE(MyNamecard().GetCard(&card, true));
  EXPECT_EQ(-1, card.contact_id_);
  // StoreCard scaled the downloaded image in place; the fixture's PNG ends up 35 by 35.
  EXPECT_EQ(35, card.avatar_.width());
  EXPECT_EQ(35, card.avatar_.height());
  // StoreCard cleared the flag that the download had set.
  EXPECT_FALSE(card.avatar_changed_);
  EXPECT_EQ(1, Number("SELECT COUNT(*) FROM mynamecard_contact WHERE uid=42 AND avatar IS NOT NULL"));
  EXPECT_EQ(1, Number("SELECT COUNT(*) FROM mynamecard_data"));

  // The same avatar URL again downloads nothing.
  ASSERT_TRUE(MyNamecard().GetCard(&card, true));
  // Only the first fetch downloaded the image, because the second started from the memorized
  // avatar_url_.
  EXPECT_EQ(1u, images_->RequestsTo("avatar.png").size());

  ContactWithData loaded;
  // LoadCard reads the database directly and does not use the in-memory copy.
  ASSERT_TRUE(MyNamecard().LoadCard(&loaded));
  EXPECT_EQ(42, loaded.uid_);
  EXPECT_EQ(u"三", loaded.first_name_);
  EXPECT_EQ(UTF8ToWide(avatar_url), loaded.avatar_url_);
  EXPECT_EQ(35, loaded.avatar_.width());
  ASSERT_EQ(1u, loaded.data_.size());
  EXPECT_EQ(u"1", loaded.data_[0].value);
}

TEST_F(MyNamecardTest, FailedFetchLeavesTheStoredAndTheKnownCard) {
  ContactWithData card;
  // Stores and memorizes the card of the fixture's default reply, uid 42.
  ASSERT_TRUE(MyNamecard().GetCard(&card, true));
  const struct {
    const char* name;
    Reply reply;
  } failures[] = {
      {"server error", Reply::Json(500, {{"error", "x"}})},
      {"not an object", Reply::Raw(200, "[1]", "application/json")},
      {"cut off", Reply::Json(200, {{"user_id", 7}}).CutMidBody()},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    service_->SetReplies("user/show.json", {failure.reply});
    ContactWithData other;
    // Each failed fetch leaves both the stored row and the in-memory card at uid 42.
    EXPECT_FALSE(MyNamecard().GetCard(&other, true));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM mynamecard_contact WHERE uid=42"));
    ContactWithData known;
    ASSERT_TRUE(MyNamecard().GetCard(&known, false));
    EXPECT_EQ(42, known.uid_);
  }
}

TEST_F(MyNamecardTest, WithoutFetchOrLoginNothingIsAsked) {
  ContactWithData card;
  card.uid_ = 5;
  // Nothing is stored and there is no fetch, yet the call succeeds.
  ASSERT_TRUE(MyNamecard().GetCard(&card, false));
  EXPECT_EQ(-1, card.contact_id_);
  ContactWithData known;
  ASSERT_TRUE(MyNamecard().GetCard(&known, false));
  // The empty card memorized by the first call, not the caller's card with uid 5.
  EXPECT_EQ(0, known.uid_);

  LoginService::GetInstance()->Logout();
  EXPECT_FALSE(MyNamecard().GetCardFromWEB(&card));
  // Neither GetCard without fetch nor the logged-out GetCardFromWEB sent a request.
  EXPECT_TRUE(service_->Requests().empty());
}

TEST_F(MyNamecardTest, ClearCardForgetsBothCopies) {
  ContactWithData card;
  ASSERT_TRUE(MyNamecard().GetCard(&card, true));
  ASSERT_TRUE(MyNamecard().ClearCard());
  EXPECT_EQ(0, Number("SELECT COUNT(*) FROM mynamecard_contact"));
  EXPECT_EQ(0, Number("SELECT COUNT(*) FROM mynamecard_data"));
  ContactWithData known;
  // With memory and tables both empty, GetCard without fetch settles on an empty card.
  ASSERT_TRUE(MyNamecard().GetCard(&known, false));
  EXPECT_EQ(0, known.uid_);
}

// The owner edits the card, saves it to the service and reads it back.
TEST_F(MyNamecardTest, ASavedCardGoesToTheServiceAndComesBack) {
  fake_service::ContactEndpoints endpoints;
  // Installs endpoints that record card updates, avatars and sent cards on the fake service.
  endpoints.Install(service_.get());
  ContactWithData card;
  ASSERT_TRUE(MyNamecard().GetCard(&card, true));
  card.last_name_ = u"欧阳";
  card.first_name_ = u"娜";
  card.organization_ = u"A";
  card.department_ = u"B";
  card.job_title_ = u"C";
  card.gender_ = 2;
  card.is_lunar_ = true;
  card.birthday_ = LocalDate(1985, 7, 9);
  card.AddTel(contact_testing::MakeItem(ContactData::TEL, u"cell", u"13800000001"));
  card.AddEmail(contact_testing::MakeItem(ContactData::EMAIL, u"work", u"na@example.com"));
  card.AddUrl(contact_testing::MakeItem(ContactData::URL, u"home", u"http://na"));
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(FixturePng().data(), FixturePng().size(), &card.avatar_));
  card.avatar_changed_ = true;
  std::u16string error;
  // On failure the streamed error text names the cause.
  ASSERT_TRUE(MyNamecard().SaveCard(&card, &error)) << WideToUTF8(error);

  // The service receives the last and first name joined into one, organization, department and job
  // title joined into one, and the date as year-month-day; the url item is not part of the update.
  const nlohmann::json expected = {
      {"name", "欧阳娜"},       {"gender", 2},        {"birthday", "1985-07-09"},
      {"is_hide_year", false}, {"is_lunar", true},   {"residence", ""},
      {"note", ""},            {"organization", "ABC"},
      {"tels", {{{"type", "cell"}, {"value", "13800000001"}}}},
      {"emails", {{{"type", "work"}, {"value", "na@example.com"}}}}};
  EXPECT_EQ(expected, endpoints.CardUpdate(42));
  // The avatar is sent re-encoded as JPEG, which is checked below by its leading bytes.
  const std::string jpeg = endpoints.Avatar(42);
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ("\xFF\xD8", jpeg.substr(0, 2));
  // A saved avatar clears the flag.
  EXPECT_FALSE(card.avatar_changed_);
  ContactWithData known;
  // The save also updates the in-memory copy and the stored row.
  ASSERT_TRUE(MyNamecard().GetCard(&known, false));
  EXPECT_EQ(u"娜", known.first_name_);
  EXPECT_EQ(1, Number("SELECT COUNT(*) FROM mynamecard_contact WHERE last_name='欧阳'"));

  // What the service now shows is what was sent.
  ContactWithData fetched;
  ASSERT_TRUE(MyNamecard().GetCardFromWEB(&fetched));
  EXPECT_EQ(u"欧阳娜", fetched.first_name_);
  EXPECT_EQ(2, fetched.gender_);
  EXPECT_TRUE(fetched.is_lunar_);
  // The tel and the email come back, and the url, which was not sent, does not.
  ASSERT_EQ(2u, fetched.data_.size());
  EXPECT_EQ(u"13800000001", fetched.data_[0].value);
}

TEST_F(MyNamecardTest, ASaveStopsAtTheFirstStepThatFails) {
  const struct {
    const char* what;
    const char* path;
    Reply reply;
    bool avatar_changed;
    bool saved;
    const char16_t* error;
    int update_requests;
    int avatar_requests;
  } cases[] = {
      {"refused details", "user/update.json", Reply::Error("名字太长"), true, false, u"名字太长", 1, 0},
      {"failed details", "user/update.json", Reply::Json(500, {{"error", "x"}}), true, false, u"", 1, 0},
      {"failed avatar", "photo/update_avatar.json", Reply::Json(500, {{"error", "x"}}), true,
       false, u"更新头像失败", 1, 1},
      {"avatar reply not an object", "photo/update_avatar.json",
       Reply::Raw(200, "[]", "application/json"), true, false, u"更新头像失败", 1, 1},
      {"unchanged avatar", "photo/update_avatar.json", Reply::Json(500, {{"error", "x"}}), false,
       true, u"", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each case, so the card, the database and the request log start empty.
    TearDown();
    SetUp();
    fake_service::ContactEndpoints endpoints;
    endpoints.Install(service_.get());
    // Only the endpoint named by path is scripted to fail; the other answers normally.
    service_->SetReplies(c.path, {c.reply});
    ContactWithData card;
    card.uid_ = 42;
    card.first_name_ = u"新";
    ASSERT_TRUE(SkImageDecoder::DecodeMemory(FixturePng().data(), FixturePng().size(), &card.avatar_));
    card.avatar_changed_ = c.avatar_changed;
    // Preset so each case shows whether SaveCard overwrites the error: a failed details step
    // without a message still empties it.
    std::u16string error = u"stale";
    const bool saved = MyNamecard().SaveCard(&card, &error);
    EXPECT_EQ(c.saved, saved);
    EXPECT_EQ(c.error, error);
    // A row is stored only when every step has succeeded.
    EXPECT_EQ(saved ? 1 : 0, Number("SELECT COUNT(*) FROM mynamecard_contact"));
    EXPECT_EQ(c.update_requests, static_cast<int>(service_->RequestsTo("user/update.json").size()));
    EXPECT_EQ(c.avatar_requests,
              static_cast<int>(service_->RequestsTo("photo/update_avatar.json").size()));
  }
}

TEST_F(MyNamecardTest, TheCardIsSentByUidAndNothingWhileLoggedOut) {
  fake_service::ContactEndpoints endpoints;
  endpoints.Install(service_.get());
  // 5000000001 does not fit in 32 bits, so the expected "to" string shows that the full uid is
  // kept.
  EXPECT_TRUE(MyNamecard().SendCard(5000000001LL));
  ASSERT_EQ(1u, endpoints.SentCards().size());
  // The sender is the logged-in owner, uid 42.
  EXPECT_EQ(42, endpoints.SentCards()[0].from_uid);
  EXPECT_EQ("5000000001", endpoints.SentCards()[0].to);
  service_->SetReplies("user/send_card.json", {Reply::Json(500, {{"error", "x"}})});
  EXPECT_FALSE(MyNamecard().SendCard(7));

  LoginService::GetInstance()->Logout();
  ContactWithData card;
  std::u16string error;
  // While logged out, neither the details update nor the avatar update sends a request.
  EXPECT_FALSE(MyNamecard().UpdateCard(card, &error));
  EXPECT_FALSE(MyNamecard().UpdateAvatarToWEB(card));
  EXPECT_TRUE(service_->RequestsTo("user/update.json").empty());
}

}  // namespace
}  // namespace contact
