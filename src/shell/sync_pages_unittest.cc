// The pages that start a synchronisation on the program's main window, to
// which the synchronisation reports, in a child process that shows it,
// against the fake service: the settings page and the sync page run it
// behind its progress overlay and tell its result, with what it held back;
// the refusals (logged out, a local synchronisation running) ask the service
// nothing; phone edits made just before it stay on the phone; the sync
// page's download of full-size avatars always ends; and the settings page's
// feedback command opens the assistant's portal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/local_sync.h"
#include "contact/remote_sync.h"
#include "contact/sync_messages.h"
#include "fake_service/upload_store.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "layout/screen_test_util.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/page_test_child.h"
#include "platform/phone/contact_store.h"
#include "screens/contact/sync_view.h"
#include "screens/contact/user_portal_view.h"
#include "shell/main_page_child.h"
#include "shell/setting_view.h"
#include "views/controls/label.h"

namespace shell {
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

// The label under `view` that shows `text`, or null.
views::Label* FindLabel(views::View* view, const std::u16string& text) {
  if (auto* label = dynamic_cast<views::Label*>(view))
    if (label->GetText() == text) return label;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Label* found = FindLabel(view->GetChildViewAt(i), text)) return found;
  return nullptr;
}

// argv: out, server URL, page ("settings" or "sync"), script: "feedback"
// (settings), "originals" or "originals_broken" (sync: the avatar download),
// or any other, which taps "sync" and names the screen saved of its box;
// of those, "busy", "logged_out" and "edit_then_sync" first do what they
// say. Facts: the boxes' texts and whether the page is still on top, or
// what feedback opened.
WUZO_CHILD_MAIN(sync_from_page) {
  if (argc < 5) return 2;
  const std::string out = argv[1];
  const std::string page_name = argv[3];
  const std::string script = argv[4];
  std::ofstream facts(out + "/facts.txt");
  shell_testing::MainPageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  SettingView* settings = nullptr;
  contact::SyncView* sync = nullptr;
  views::View* page = nullptr;
  if (page_name == "settings")
    page = settings = new SettingView;
  else
    page = sync = new contact::SyncView;
  child.Push(page);

  if (script == "feedback") {
    if (!settings) return 5;
    settings->RunCommand(u"feedback");
    child.FinishAnimations();
    auto* portal = dynamic_cast<contact::UserPortalView*>(child.navigation()->GetTopView());
    if (!portal) {
      facts << "no portal\n";
      return 0;
    }
    facts << "portal " << portal->uid() << " chat "
          << WideToUTF8(portal->chat()->conversation_id())
          << (portal->chat()->IsVisible() ? " shown" : " hidden") << " title "
          << (FindLabel(portal, u"WUZO小秘") ? "WUZO小秘" : "missing") << "\n";
    if (!child.Save(out, "settings_feedback")) return 3;
    return 0;
  }

  if (script == "originals" || script == "originals_broken") {
    if (!sync) return 5;
    boxes.Answer("ok");
    sync->DownloadOriginals();
  } else {
    if (script == "busy")
      LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
    // The user edits contacts on the phone just before syncing: no local
    // run has seen the edits.
    if (script == "edit_then_sync" && !EditOnPhone({u"Ann", u"Bob"}, u"Mine")) return 4;
    if (script == "logged_out") child.LogOutAfterHistoryFetch();
    boxes.Answer("ok", page_kit_testing::ScreenPng(out, page_name + "_" + script));
    page_kit_testing::Tap(page_kit_testing::FindButton(page, u"sync"));
  }
  child.FinishAnimations();
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  facts << (child.navigation()->GetTopView() == page ? "page stays" : "page gone") << "\n";
  return 0;
}

// A page the child shows: its name in the child's arguments and its
// screens' names, and whether its user is a registered one (the settings
// page's "sync" offers others the upgrade instead).
struct SyncPage {
  const char* name;
  bool registered;
};
const SyncPage kSettingsPage = {"settings", true};
const SyncPage kSyncPage = {"sync", false};

class SyncFromPageTest : public page_kit_testing::PageTest {
 protected:
  SyncFromPageTest() : PageTest("sync_from_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    AddContact(u"李", u"四", u"13912345678", 0);
    status_ = Profile::GetInstance()->GetInt64(profile_key::WUZO_USER_STATUS);
  }

  // Starts afresh with 李四 here and `names` on the service only, and a
  // sync that brings them together.
  void StartWith(const std::vector<const char*>& names) {
    TearDown();
    SetUp();
    for (const auto& entry : endpoints_.Contacts(kOwnerUid))
      endpoints_.RemoveContact(kOwnerUid, entry.first);
    for (const char* name : names)
      endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
    contact::SyncResultRecord first;
    ASSERT_TRUE(contact::ContactManagerSqlite(true, true).SyncWithServer(nullptr, &first));
  }

  // The service's lists of contacts are empty from now on.
  void ListNothing() {
    service_->SetReplies("contact.json",
                         {fake_service::Reply::Json(200, nlohmann::json::array())});
  }

  // The child run with `script` on `page`, on `c`'s screen.
  std::vector<std::string> Run(const SyncPage& page, const std::string& script,
                               const layout::ScreenCase& c, const platform::ScopedTestFolder& out) {
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USER_STATUS, page.registered ? 3 : status_);
    return page_kit_testing::RunPageChild(
        "sync_from_page", {out.Native(), service_->ServerUrl(), page.name, script}, c.screen,
        Folder(), out);
  }

 private:
  int64_t status_ = 0;
};

// Both pages run the synchronisation behind its overlay and tell its
// result; then the sync page closes and the settings page stays.
struct SyncResultCase {
  const SyncPage* page;
  const char* after;
};

void PrintTo(const SyncResultCase& test, std::ostream* os) { *os << test.page->name; }

class SyncResultTest : public SyncFromPageTest,
                       public testing::WithParamInterface<SyncResultCase> {};

TEST_P(SyncResultTest, ASynchronisationTellsItsResult) {
  const SyncResultCase& test = GetParam();
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"box 同步成功", test.after}),
              Run(*test.page, "sync", c, out));
    page_kit_testing::ExpectScreens(out, {std::string(test.page->name) + "_sync"}, c.screen);
  }
  // The local contact went up.
  EXPECT_FALSE(service_->RequestsTo("contact/create_batch.json").empty());
}

INSTANTIATE_TEST_SUITE_P(, SyncResultTest,
                         testing::Values(SyncResultCase{&kSettingsPage, "page stays"},
                                         SyncResultCase{&kSyncPage, "page gone"}),
                         [](const testing::TestParamInfo<SyncResultCase>& info) {
                           return std::string(info.param.page->name);
                         });

// The box tells what the run held back besides its result: how many
// removals of a list that lacked most contacts wait for the next sync, and
// whose picture did not go up, until it does.
TEST_F(SyncFromPageTest, TheBoxTellsWhatTheSyncHeldBack) {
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
      // 李四 goes up and three of the service's come down.
      ASSERT_NO_FATAL_FAILURE(StartWith({"Ann", "Bob", "Cat"}));
      if (test.empty_list) ListNothing();
      if (test.picture_refused) {
        contact::ContactManagerSqlite phone(false, false);
        ContactWithData li;
        ASSERT_TRUE(phone.FindContactByPhone(u"13912345678", &li));
        li.avatar_ = SolidBitmap(48, 48, SK_ColorRED);
        li.avatar_changed_ = true;
        ASSERT_TRUE(phone.UpdateContact(&li));
        service_->SetReplies("photo/bp_upload.json",
                             {fake_service::Reply::Json(500, {{"error", "refused"}})});
      }
      platform::ScopedTestFolder out;
      EXPECT_EQ(test.facts, Run(kSyncPage, test.script, c, out));
      page_kit_testing::ExpectScreens(out, {std::string("sync_") + test.script}, c.screen);
    }
  }
  // Once the picture goes up, nothing is held back.
  fake_service::UploadStore uploads(service_.get());
  service_->SetReplies("photo/bp_upload.json", {});
  service_->SetReplies("contact.json", {});
  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page gone"}),
            Run(kSyncPage, "sync", layout::kScreenCases[0], out));
}

// The box names the contacts whose changes the run could not take up,
// from the marks their rows keep: a refused edit, pictures refused, or a
// single removal held back. Two contacts are both named; a third is
// counted. A name is cut after a dozen characters, so that the line stays
// short whatever the name.
TEST_F(SyncFromPageTest, TheBoxNamesWhatDidNotGoUp) {
  const std::u16string long_name(300, u'长');
  // 李 and the first eleven of the 300.
  const std::string cut = WideToUTF8((u"李" + long_name).substr(0, 12)) + "…";
  const char kRetry[] = "，下次同步时重试";
  const struct {
    const char* script;
    const char16_t* first_name;  // 李四's, when not 四
    bool edit_refused;
    int pictures_refused;  // of 李四, Ann and Bob, in that order
    bool only_li;          // the service holds only 李四, and then lists nothing
    std::vector<std::string> facts;
  } kCases[] = {
      {"refused_edit", nullptr, true, 0, false,
       {"box 同步联系人出现错误", std::string("李四的更改未能上传") + kRetry, "page gone"}},
      {"refused_edit_long_name", long_name.c_str(), true, 0, false,
       {"box 同步联系人出现错误", cut + "的更改未能上传" + kRetry, "page gone"}},
      {"two_pictures", nullptr, false, 2, false,
       {"box 上传头像出现错误", std::string("李四、Ann的头像未能上传") + kRetry, "page gone"}},
      {"three_pictures", nullptr, false, 3, false,
       {"box 上传头像出现错误", std::string("李四、Ann等3个联系人的头像未能上传") + kRetry,
        "page gone"}},
      {"one_held", nullptr, false, 0, true,
       {"box 同步成功", "云端缺少1个联系人，为防误删暂未删除，下次同步仍缺少时再删除",
        "page gone"}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    ASSERT_NO_FATAL_FAILURE(StartWith(test.only_li ? std::vector<const char*>()
                                                   : std::vector<const char*>{"Ann", "Bob"}));
    if (test.only_li) ListNothing();
    contact::ContactManagerSqlite phone(false, false);
    if (test.edit_refused) {
      ContactWithData li;
      ASSERT_TRUE(phone.FindContactByPhone(u"13912345678", &li));
      li.note_ = u"edited";
      if (test.first_name) li.first_name_ = test.first_name;
      ASSERT_TRUE(phone.UpdateContact(&li));
      service_->SetReplies(
          "contact/update/" + std::to_string(li.server_cid_) + ".json",
          {fake_service::Reply::Json(400, {{"error", "invalid contact"}})});
    }
    if (test.pictures_refused) {
      std::vector<int64_t> owners;
      ContactWithData li;
      ASSERT_TRUE(phone.FindContactByPhone(u"13912345678", &li));
      owners.push_back(li.contact_id_);
      sql::Statement rows(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
          "SELECT contact_id FROM contact WHERE first_name IN ('Ann', 'Bob') ORDER BY "
          "first_name"));
      while (rows.Step()) owners.push_back(rows.ColumnInt64(0));
      ASSERT_EQ(3u, owners.size());
      for (int i = 0; i < test.pictures_refused; ++i) {
        ContactWithData owner;
        ASSERT_TRUE(phone.GetContactById(owners[i], &owner));
        owner.avatar_ = SolidBitmap(48, 48, SK_ColorRED);
        owner.avatar_changed_ = true;
        ASSERT_TRUE(phone.UpdateContact(&owner));
      }
      service_->SetReplies("photo/bp_upload.json",
                           {fake_service::Reply::Json(500, {{"error", "refused"}})});
    }
    // The long name's box is looked at on every screen, a wide one too.
    std::vector<layout::ScreenCase> screens = {layout::kScreenCases[0]};
    if (test.first_name) {
      screens = {layout::kScreenCases[0], {"320x240", 320, 240, 1}, layout::kScreenCases[1]};
    }
    for (const layout::ScreenCase& c : screens) {
      SCOPED_TRACE(c.screen);
      platform::ScopedTestFolder out;
      EXPECT_EQ(test.facts, Run(kSyncPage, test.script, c, out));
      page_kit_testing::ExpectScreens(out, {std::string("sync_") + test.script}, c.screen);
    }
  }
}

// The user edits two contacts on the phone and syncs from the page at
// once, while the service has changed one and dropped the other: both
// edits stay on the phone, and go up once a local run has taken them.
TEST_F(SyncFromPageTest, PhoneEditsMadeJustBeforeASyncStayOnThePhone) {
  for (const char* name : {"Ann", "Bob", "Cat", "Dan"})
    endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
  contact::SyncResultRecord first;
  ASSERT_TRUE(contact::ContactManagerSqlite(true, true).SyncWithServer(nullptr, &first));
  std::map<std::string, int64_t> ids;
  for (const auto& entry : endpoints_.Contacts(kOwnerUid)) ids[entry.second["given_name"]] = entry.first;
  ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ids["Ann"],
                                       {{"family_name", ""}, {"given_name", "Ann"},
                                        {"organization", "New"}}));
  ASSERT_TRUE(endpoints_.RemoveContact(kOwnerUid, ids["Bob"]));

  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page gone"}),
            Run(kSyncPage, "edit_then_sync", layout::kScreenCases[0], out));
  EXPECT_EQ((std::vector<std::string>{"Ann:Mine", "Bob:Mine", "Cat:", "Dan:"}), PhonePeople());

  contact::LocalSyncMain(nullptr);
  ASSERT_EQ(contact::kSyncOk, contact::RemoteSyncMain(nullptr));
  std::map<std::string, std::string> companies;
  for (const auto& entry : endpoints_.Contacts(kOwnerUid))
    companies[entry.second["given_name"]] = entry.second.value("organization", std::string());
  // 李四, whom the phone never held, went with the local run.
  EXPECT_EQ((std::map<std::string, std::string>{
                {"Ann", "Mine"}, {"Bob", "Mine"}, {"Cat", ""}, {"Dan", ""}}),
            companies);
  EXPECT_EQ((std::vector<std::string>{"Ann:Mine", "Bob:Mine", "Cat:", "Dan:"}), PhonePeople());
}

TEST_F(SyncFromPageTest, RefusalsAndAFailedSynchronisation) {
  const struct {
    const SyncPage* page;
    const char* script;
    std::vector<std::string> facts;
    size_t list_requests;
  } kCases[] = {
      {&kSettingsPage, "busy", {"box 正在本地同步", "page stays"}, 0},
      {&kSettingsPage, "fail", {"box 同步联系人出现错误", "page stays"}, 1},
      {&kSyncPage, "fail", {"box 同步联系人出现错误", "page gone"}, 1},
      // Last: the logout is saved in the program folder. The main window
      // answers it with its login gate, which takes the pages away.
      {&kSettingsPage, "logged_out", {"box 还未登录", "page gone"}, 0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string(test.page->name) + " " + test.script);
    if (std::string(test.script) == "fail")
      service_->SetReplies("contact.json", {fake_service::Reply::Json(500, {{"error", "busy"}})});
    const size_t before = service_->RequestsTo("contact.json").size();
    platform::ScopedTestFolder out;
    EXPECT_EQ(test.facts, Run(*test.page, test.script, layout::kScreenCases[0], out));
    EXPECT_EQ(test.list_requests, service_->RequestsTo("contact.json").size() - before);
  }
}

TEST_F(SyncFromPageTest, TheAvatarDownloadAlwaysEnds) {
  platform::ScopedTestFolder out;
  EXPECT_EQ((std::vector<std::string>{"box 下载成功", "page stays"}),
            Run(kSyncPage, "originals", layout::kScreenCases[0], out));
  // Without its table the download cannot read its list: it still ends.
  ASSERT_TRUE(Profile::GetInstance()->GetContactDatabase()->Execute("DROP TABLE image"));
  platform::ScopedTestFolder broken;
  EXPECT_EQ((std::vector<std::string>{"box 下载失败", "page stays"}),
            Run(kSyncPage, "originals_broken", layout::kScreenCases[0], broken));
}

TEST_F(SyncFromPageTest, FeedbackOpensTheAssistantsPortal) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"portal 353 chat 353 shown title WUZO小秘"}),
              Run(kSettingsPage, "feedback", c, out));
    page_kit_testing::ExpectScreens(out, {"settings_feedback"}, c.screen);
  }
}

}  // namespace
}  // namespace shell
