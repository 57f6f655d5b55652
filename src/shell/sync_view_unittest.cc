// The sync page in a child process that shows the program's main window,
// against the fake service: the overlay's stage captions, a synchronisation
// that succeeds or fails and the box that tells it with what it held back,
// phone edits made just before it, the refusals (logged out, a local
// synchronisation running), the "back" confirmation, and the full-size
// avatar download that always ends.
#include "screens/contact/sync_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "app/sql/connection.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/local_sync.h"
#include "contact/remote_sync.h"
#include "contact/sync_messages.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "platform/phone/contact_store.h"
#include "screens/contact/sync_progress_view.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/upload_store.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "layout/progress_view.h"
#include "page_kit/message_box_answerer.h"
#include "shell/main_page_child.h"
#include "testing/child_process.h"
#include "testing/signed_in_service_test.h"

namespace contact {
namespace {

const CEPROPID kFirstName = 0x0082001F;
const CEPROPID kCompany = 0x008A001F;

// The first names on the phone's records, with their companies
// ("Ann:Mine"), sorted.
std::vector<std::string> PhonePeople() {
  std::vector<int64_t> records;
  EXPECT_TRUE(platform::PhoneContactIds(&records));
  std::vector<std::string> people;
  for (int64_t record : records) {
    std::vector<platform::PhoneContactProperty> properties;
    EXPECT_TRUE(platform::PhoneContactLoad(record, &properties));
    std::string name, company;
    for (const auto& property : properties) {
      if (property.propid == kFirstName) name = WideToUTF8(property.text);
      if (property.propid == kCompany) company = WideToUTF8(property.text);
    }
    people.push_back(name + ":" + company);
  }
  std::sort(people.begin(), people.end());
  return people;
}

// Sets the company of the phone's records of `names` to `company`, as the
// phone's user would.
bool EditOnPhone(const std::vector<std::u16string>& names, const std::u16string& company) {
  std::vector<int64_t> records;
  if (!platform::PhoneContactIds(&records)) return false;
  for (int64_t record : records) {
    std::vector<platform::PhoneContactProperty> properties;
    if (!platform::PhoneContactLoad(record, &properties)) return false;
    bool named = false;
    for (const auto& property : properties)
      named |= property.propid == kFirstName &&
               std::find(names.begin(), names.end(), property.text) != names.end();
    if (!named) continue;
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [](const platform::PhoneContactProperty& property) {
                                      return property.propid == kCompany;
                                    }),
                     properties.end());
    platform::PhoneContactProperty edited;
    edited.propid = kCompany;
    edited.text = company;
    properties.push_back(edited);
    if (!platform::PhoneContactStoreRecord(record, properties)) return false;
  }
  return true;
}

std::string Png(const std::string& out, const std::string& name) {
  return out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) + "x" +
         std::to_string(platform::ScreenHeight()) + ".png";
}

// argv: output folder, server URL, script. Writes one fact per line to
// facts.txt: the boxes' texts, then whether the page is still on top.
WUZO_CHILD_MAIN(sync_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  shell_testing::MainPageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  auto* page = new SyncView;
  child.Push(page);

  if (script == "overlay") {
    if (!child.Save(out, "sync")) return 3;
    // Every stage moves the bar; stages 1 to 6 also name themselves.
    auto* overlay = new SyncProgressView;
    child.Push(overlay);
    const struct {
      int stage, percent;
    } kSteps[] = {{1, 0}, {2, 10}, {3, 40}, {4, 50}, {5, 70}, {6, 90}, {0, 95}, {7, 100}};
    for (const auto& step : kSteps) {
      overlay->OnSyncProgress(step.stage, step.percent);
      facts << step.stage << " " << WideToUTF8(overlay->progress()->caption) << " "
            << overlay->progress()->percent << "\n";
      if (step.stage == 3 && !child.Save(out, "sync_overlay")) return 3;
    }
    return 0;
  }

  if (script == "originals" || script == "originals_broken") {
    boxes.Answer("ok");
    page->DownloadOriginals();
  } else {
    const bool back = script == "back_cancel" || script == "back_ok";
    if (script == "busy") LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
    // The user edits contacts on the phone just before syncing: no local
    // run has seen the edits.
    if (script == "edit_then_sync" && !EditOnPhone({u"Ann", u"Bob"}, u"Mine")) return 4;
    if (script == "logged_out") child.LogOutAfterHistoryFetch();
    boxes.Answer(script == "back_cancel" ? "cancel" : "ok", Png(out, "sync_" + script));
    page_kit_testing::Tap(page_kit_testing::FindButton(page, back ? u"back" : u"sync"));
  }
  child.FinishAnimations();
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  facts << (child.navigation()->GetTopView() == page ? "page stays" : "page gone") << "\n";
  return 0;
}

class SyncPageTest : public page_kit_testing::PageTest {
 protected:
  SyncPageTest() : PageTest("sync_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    AddContact(u"李", u"四", u"13912345678", 0);
  }
};

TEST_F(SyncPageTest, TheOverlayNamesEachStageAndMovesTheBar) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    const std::vector<std::string> expected = {
        "1 上传头像... 0",     "2 上传联系人... 10",   "3 下载联系人... 40",
        "4 同步群联系人... 50", "5 下载头像... 70",     "6 下载原头像... 90",
        "0 下载原头像... 95",   "7 下载原头像... 100"};
    EXPECT_EQ(expected, Run("overlay", c, out));
    page_kit_testing::ExpectScreens(out, {"sync", "sync_overlay"}, c.screen);
  }
}

TEST_F(SyncPageTest, ASynchronisationEndsWithItsResultAndClosesThePage) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page gone"}), Run("sync", c, out));
    page_kit_testing::ExpectScreens(out, {"sync_sync"}, c.screen);
  }
  // The local contact went up.
  EXPECT_FALSE(service_->RequestsTo("contact/create_batch.json").empty());
}

// The box tells what the run held back besides its result: how many
// removals of a list that lacked most contacts wait for the next sync, and
// whose picture did not go up, until it does.
TEST_F(SyncPageTest, TheBoxTellsWhatTheSyncHeldBack) {
  const char kHeld[] = "云端缺少4个联系人，为防误删暂未删除，下次同步仍缺少时再删除";
  const char kPicture[] = "李四的头像未能上传，下次同步时重试";
  const struct {
    const char* script;
    bool empty_list;
    bool picture_refused;
    std::vector<std::string> facts;
  } kCases[] = {
      {"held", true, false, {"box 同步成功", kHeld, "page gone"}},
      {"picture", false, true, {"box 上传头像出现错误", kPicture, "page gone"}},
      {"held_picture", true, true, {"box 上传头像出现错误", kPicture, kHeld, "page gone"}},
  };
  for (const auto& test : kCases) {
    for (const layout::ScreenCase& c : layout::kScreenCases) {
      SCOPED_TRACE(std::string(test.script) + " " + c.screen);
      TearDown();
      SetUp();
      for (const auto& entry : endpoints_.Contacts(kOwnerUid))
        endpoints_.RemoveContact(kOwnerUid, entry.first);
      // 李四 goes up and three of the service's come down.
      for (const char* name : {"Ann", "Bob", "Cat"})
        endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
      SyncResultRecord first;
      ASSERT_TRUE(ContactManagerSqlite(true, true).SyncWithServer(nullptr, &first));
      if (test.empty_list)
        service_->SetReplies("contact.json",
                             {fake_service::Reply::Json(200, nlohmann::json::array())});
      if (test.picture_refused) {
        ContactManagerSqlite phone(false, false);
        ContactWithData li;
        ASSERT_TRUE(phone.FindContactByPhone(u"13912345678", &li));
        li.avatar_ = SolidBitmap(48, 48, SK_ColorRED);
        li.avatar_changed_ = true;
        ASSERT_TRUE(phone.UpdateContact(&li));
        service_->SetReplies("photo/bp_upload.json",
                             {fake_service::Reply::Json(500, {{"error", "refused"}})});
      }
      platform::ScopedTestFolder out;
      EXPECT_EQ(test.facts, Run(test.script, c, out));
      page_kit_testing::ExpectScreens(out, {std::string("sync_") + test.script}, c.screen);
    }
  }
  // Once the picture goes up, nothing is held back.
  fake_service::UploadStore uploads(service_.get());
  service_->SetReplies("photo/bp_upload.json", {});
  service_->SetReplies("contact.json", {});
  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page gone"}),
            Run("sync", layout::kScreenCases[0], out));
}

// The user edits two contacts on the phone and syncs from the page at
// once, while the service has changed one and dropped the other: both
// edits stay on the phone, and go up once a local run has taken them.
TEST_F(SyncPageTest, PhoneEditsMadeJustBeforeASyncStayOnThePhone) {
  for (const char* name : {"Ann", "Bob", "Cat", "Dan"})
    endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
  SyncResultRecord first;
  ASSERT_TRUE(ContactManagerSqlite(true, true).SyncWithServer(nullptr, &first));
  std::map<std::string, int64_t> ids;
  for (const auto& entry : endpoints_.Contacts(kOwnerUid)) ids[entry.second["given_name"]] = entry.first;
  ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ids["Ann"],
                                       {{"family_name", ""}, {"given_name", "Ann"},
                                        {"organization", "New"}}));
  ASSERT_TRUE(endpoints_.RemoveContact(kOwnerUid, ids["Bob"]));

  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page gone"}),
            Run("edit_then_sync", layout::kScreenCases[0], out));
  EXPECT_EQ((std::vector<std::string>{"Ann:Mine", "Bob:Mine", "Cat:", "Dan:"}), PhonePeople());

  LocalSyncMain(nullptr);
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  std::map<std::string, std::string> companies;
  for (const auto& entry : endpoints_.Contacts(kOwnerUid))
    companies[entry.second["given_name"]] = entry.second.value("organization", std::string());
  // 李四, whom the phone never held, went with the local run.
  EXPECT_EQ((std::map<std::string, std::string>{
                {"Ann", "Mine"}, {"Bob", "Mine"}, {"Cat", ""}, {"Dan", ""}}),
            companies);
  EXPECT_EQ((std::vector<std::string>{"Ann:Mine", "Bob:Mine", "Cat:", "Dan:"}), PhonePeople());
}

TEST_F(SyncPageTest, RefusalsFailuresAndTheBackConfirmation) {
  const struct {
    const char* script;
    std::vector<std::string> facts;
  } kCases[] = {
      {"busy", {"box 正在本地同步", "page stays"}},
      {"back_cancel", {"box 每成功同步一个新联系人就能获得免费WUZO短信一条哦~！确定暂时不同步吗？",
                       "page stays"}},
      {"back_ok", {"box 每成功同步一个新联系人就能获得免费WUZO短信一条哦~！确定暂时不同步吗？",
                   "page gone"}},
      {"fail", {"box 同步联系人出现错误", "page gone"}},
      {"logged_out", {"box 还未登录", "page gone"}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    if (std::string(test.script) == "fail")
      service_->SetReplies("contact.json", {fake_service::Reply::Json(500, {{"error", "busy"}})});
    platform::ScopedTestFolder out;
    EXPECT_EQ(test.facts, Run(test.script, layout::kScreenCases[0], out));
  }
  // Neither the refusals nor "back" asked the service anything.
  EXPECT_EQ(1u, service_->RequestsTo("contact.json").size());
}

TEST_F(SyncPageTest, TheAvatarDownloadAlwaysEnds) {
  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 下载成功", "page stays"}),
            Run("originals", layout::kScreenCases[0], out));
  // Without its table the download cannot read its list: it still ends.
  ASSERT_TRUE(Profile::GetInstance()->GetContactDatabase()->Execute("DROP TABLE image"));
  platform::ScopedTestFolder broken;
  EXPECT_EQ((std::vector<std::string>{"box 下载失败", "page stays"}),
            Run("originals_broken", layout::kScreenCases[0], broken));
}

}  // namespace
}  // namespace contact
